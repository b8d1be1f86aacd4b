#pragma once
// Line streams over CSV files, as Keel's CSV export and import use them (Keel/CSVConvert.h).
//
// A line is one row of cells that the caller has already joined with its delimiter; the streams
// move whole lines and leave their text as it is, so a line written comes back byte for byte when
// it holds no line break. On disk every line ends in "\n"; a reader also accepts "\r\n".

#include <fstream>
#include <string>

namespace mini {
namespace csv {

class ofstream {
public:
    // Opens path for writing and empties the file; is_open() tells whether that worked.
    explicit ofstream(const std::string& path);

    bool is_open() const;
    // Appends the line and a line end.
    void write_line(const std::string& line);
    // Hands everything written so far to the file; false when any write so far has failed.
    bool flush();
    void close();

private:
    std::ofstream m_file;
};

class ifstream {
public:
    // Opens path for reading; is_open() tells whether that worked.
    explicit ifstream(const std::string& path);

    bool is_open() const;
    // When on (the default is off), an empty line ends the reading as the end of the file does.
    void set_terminate_on_blank_line(bool terminate);
    // The next line without its line end; false at the end of the file (or at a blank line, see
    // above) and when the file cannot be read.
    bool read_line(std::string& line);
    // True when reading stopped because the file could not be read, not at its end.
    bool bad() const;

private:
    std::ifstream m_file;
    bool m_terminateOnBlankLine = false;
};

}  // namespace csv
}  // namespace mini
