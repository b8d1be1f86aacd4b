#pragma once
// CSV files as Keel's CSV export and import use them (Keel/CSVConvert.h), in the form of RFC 4180.
//
// A line is one record: cells joined by join_row, quoted where they need it. The output stream
// ends every record with "\r\n"; the input stream gives back whole records, so a line break
// inside a quoted cell stays in its record. split_row takes a record apart again.

#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace mini {
namespace csv {

// What the output stream writes after each record.
constexpr std::string_view kLineEnd = "\r\n";

// The cells joined with ",": a cell that holds ",", '"', '\r' or '\n' is put in double quotes with
// each '"' doubled; other cells are written as they are.
std::string join_row(const std::vector<std::string>& cells);

// Appends one cell to a record as join_row writes it (the caller puts the "," between cells);
// with neutralise, as neutralise_cell would give it.
void append_cell(std::string& record, std::string_view cell, bool neutralise = false);

// The most bytes that a cell of cellSize bytes takes in a record: quotes, a text mark, and every
// byte a doubled quote.
constexpr std::size_t max_cell_bytes(std::size_t cellSize) { return 2 * cellSize + 3; }
// Writes one cell as append_cell appends it, at to, which has room for max_cell_bytes; returns
// the end of what it wrote.
char* write_cell(char* to, std::string_view cell, bool neutralise = false);

// The cells of a record written by join_row (or any RFC 4180 record), in order, empty cells kept;
// an empty record is one empty cell. False when a quoted cell is not closed or is followed by
// anything but ","; cells then holds what was read up to there.
bool split_row(const std::string& record, std::vector<std::string>& cells);

// A cell that a spreadsheet would run as a formula (one that starts with "=", "+", "-", "@", a TAB
// or a CR) is
// made plain text by a leading "'"; a cell that already starts with "'" gets one more, so that
// restore_cell gives back every cell as it was.
std::string neutralise_cell(const std::string& cell);
// Undoes neutralise_cell: drops one leading "'".
std::string restore_cell(const std::string& cell);

class ofstream {
public:
    // Opens path for writing and empties the file; is_open() tells whether that worked.
    explicit ofstream(const std::string& path);

    bool is_open() const;
    // Appends the record and kLineEnd.
    void write_line(const std::string& line);
    // Appends text that holds whole records, each already ended with kLineEnd, in one write; false
    // when any write so far has failed.
    bool write_lines(std::string_view lines);
    // Hands everything written so far to the file; false when any write so far has failed.
    bool flush();
    // Hands the rest to the file and closes it; false when it was not open or any write failed.
    bool close();
    // Whether the first write that failed did so for want of room on the disk (or of quota).
    bool no_room() const { return m_no_room; }

private:
    void note_failure();

    std::ofstream m_file;
    bool m_failed = false;
    bool m_no_room = false;
};

class ifstream {
public:
    // The longest record read; a longer one is a read error.
    static constexpr std::size_t kMaxRecordBytes = 16u << 20;

    // Opens path for reading; is_open() tells whether that worked.
    explicit ifstream(const std::string& path);

    bool is_open() const;
    // When on (the default is off), an empty record ends the reading as the end of the file does.
    void set_terminate_on_blank_line(bool terminate);
    // The next record without its line end ("\n" or "\r\n"; line breaks inside quotes are kept as
    // they are in the file); false at the end of the file (or at an empty record, see above) and
    // on a read error.
    bool read_line(std::string& line);
    // True when reading stopped on an error, not at the end: the file could not be read, it
    // ended inside a quoted cell, or a record was longer than kMaxRecordBytes.
    bool bad() const;

private:
    std::ifstream m_file;
    bool m_terminateOnBlankLine = false;
    bool m_broken = false;
};

}  // namespace csv
}  // namespace mini
