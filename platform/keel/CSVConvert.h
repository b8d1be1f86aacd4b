#pragma once
// CSV export and import of whole lines through a CSV line stream (mini::csv::ofstream and
// mini::csv::ifstream). What reaches the disk is the stream's business: each line as it is, with
// a line end, so that CSVImport gives back what CSVExport wrote.

#include <string>
#include <string_view>
#include <vector>

namespace Keel {
namespace CSVConvert {

// Writes the lines in order and flushes; true when the stream is open and every line reached the
// file.
template <class OutStream>
bool CSVExport(OutStream& stream, const std::vector<std::string>& lines) {
    if (!stream.is_open()) {
        return false;
    }
    for (const std::string& line : lines) {
        stream.write_line(line);
    }
    return stream.flush();
}

// The same for lines already joined, each ended with the stream's line end, written in one piece.
template <class OutStream>
bool CSVExportLines(OutStream& stream, std::string_view lines) {
    if (!stream.is_open()) {
        return false;
    }
    stream.write_lines(lines);
    return stream.flush();
}

// Appends one text per line of the file, in order, until the stream's end; true when the stream
// is open and could be read to that end.
template <class InStream>
bool CSVImport(InStream& stream, std::vector<std::string>& lines) {
    if (!stream.is_open()) {
        return false;
    }
    std::string line;
    while (stream.read_line(line)) {
        lines.push_back(line);
    }
    return !stream.bad();
}

}  // namespace CSVConvert
}  // namespace Keel
