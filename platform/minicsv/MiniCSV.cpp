#include "minicsv/MiniCSV.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace mini {
namespace csv {

namespace {

constexpr char kDelimiter = ',';
constexpr char kQuote = '"';
constexpr char kTextMark = '\'';

// A word of eight bytes, each of them b.
constexpr std::uint64_t everyByte(unsigned char b) { return 0x0101010101010101ULL * b; }

// Non-zero when one of the eight bytes of word is b.
constexpr std::uint64_t holdsByte(std::uint64_t word, unsigned char b) {
    const std::uint64_t other = word ^ everyByte(b);
    return (other - everyByte(1)) & ~other & everyByte(0x80);
}

constexpr std::uint64_t holdsQuoted(std::uint64_t word) {
    return holdsByte(word, kDelimiter) | holdsByte(word, kQuote) | holdsByte(word, '\r') | holdsByte(word, '\n');
}

// Whether the cell holds a character that needs the quotes; eight bytes at a time.
bool needsQuotes(std::string_view cell) {
    const char* const data = cell.data();
    const std::size_t size = cell.size();
    if (size < 8) {
        for (const char c : cell) {
            if (c == kDelimiter || c == kQuote || c == '\r' || c == '\n') {
                return true;
            }
        }
        return false;
    }
    std::uint64_t word;
    for (std::size_t at = 0; at + 8 <= size; at += 8) {
        std::memcpy(&word, data + at, 8);
        if (holdsQuoted(word) != 0) {
            return true;
        }
    }
    // The last eight bytes, which may overlap the words read.
    std::memcpy(&word, data + size - 8, 8);
    return holdsQuoted(word) != 0;
}

inline bool needsTextMark(std::string_view cell) {
    if (cell.empty()) {
        return false;
    }
    const char first = cell.front();
    // A leading TAB or CR is taken for a formula lead by spreadsheets too.
    return first == '=' || first == '+' || first == '-' || first == '@' || first == '\t' || first == '\r' ||
           first == kTextMark;
}

}  // namespace

char* write_cell(char* to, std::string_view cell, bool neutralise) {
    const bool mark = neutralise && needsTextMark(cell);
    if (mark) {
        *to++ = kTextMark;
    }
    if (!needsQuotes(cell)) {
        std::memcpy(to, cell.data(), cell.size());
        return to + cell.size();
    }
    if (mark) {
        to[-1] = kQuote;
        *to++ = kTextMark;
    } else {
        *to++ = kQuote;
    }
    for (const char c : cell) {
        if (c == kQuote) {
            *to++ = kQuote;
        }
        *to++ = c;
    }
    *to++ = kQuote;
    return to;
}

void append_cell(std::string& record, std::string_view cell, bool neutralise) {
    const std::size_t at = record.size();
    record.resize(at + max_cell_bytes(cell.size()));
    char* const end = write_cell(&record[at], cell, neutralise);
    record.resize(static_cast<std::size_t>(end - record.data()));
}

std::string join_row(const std::vector<std::string>& cells) {
    std::string record;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i > 0) {
            record += kDelimiter;
        }
        append_cell(record, cells[i]);
    }
    return record;
}

bool split_row(const std::string& record, std::vector<std::string>& cells) {
    cells.clear();
    std::size_t pos = 0;
    while (true) {
        std::string cell;
        if (pos < record.size() && record[pos] == kQuote) {
            ++pos;
            bool closed = false;
            while (pos < record.size()) {
                const char c = record[pos++];
                if (c != kQuote) {
                    cell += c;
                } else if (pos < record.size() && record[pos] == kQuote) {
                    cell += kQuote;
                    ++pos;
                } else {
                    closed = true;
                    break;
                }
            }
            cells.push_back(std::move(cell));
            if (!closed || (pos < record.size() && record[pos] != kDelimiter)) {
                return false;
            }
        } else {
            const std::size_t end = std::min(record.find(kDelimiter, pos), record.size());
            cells.push_back(record.substr(pos, end - pos));
            pos = end;
        }
        if (pos >= record.size()) {
            return true;
        }
        ++pos;  // the delimiter; a record ending in one has an empty last cell
    }
}

std::string neutralise_cell(const std::string& cell) {
    return needsTextMark(cell) ? kTextMark + cell : cell;
}

std::string restore_cell(const std::string& cell) {
    return !cell.empty() && cell.front() == kTextMark ? cell.substr(1) : cell;
}

ofstream::ofstream(const std::string& path)
    : m_file(path, std::ios::out | std::ios::trunc | std::ios::binary) {}

bool ofstream::is_open() const { return m_file.is_open(); }

void ofstream::write_line(const std::string& line) {
    m_file.write(line.data(), static_cast<std::streamsize>(line.size()));
    m_file.write(kLineEnd.data(), static_cast<std::streamsize>(kLineEnd.size()));
    note_failure();
}

bool ofstream::write_lines(std::string_view lines) {
    m_file.write(lines.data(), static_cast<std::streamsize>(lines.size()));
    note_failure();
    return m_file.good();
}

bool ofstream::flush() {
    m_file.flush();
    note_failure();
    return m_file.good();
}

bool ofstream::close() {
    const bool open = m_file.is_open();
    m_file.close();
    note_failure();
    return open && m_file.good();
}

void ofstream::note_failure() {
    // The call that failed was the last one on this thread to set errno.
    if (!m_failed && !m_file.good()) {
        m_failed = true;
        m_no_room = errno == ENOSPC || errno == EDQUOT;
    }
}

ifstream::ifstream(const std::string& path) : m_file(path, std::ios::in | std::ios::binary) {}

bool ifstream::is_open() const { return m_file.is_open(); }

void ifstream::set_terminate_on_blank_line(bool terminate) { m_terminateOnBlankLine = terminate; }

bool ifstream::read_line(std::string& line) {
    line.clear();
    if (m_broken) {
        return false;
    }
    // A record goes on past a line end while it holds an odd number of quotes (a quoted cell is
    // still open); the line break is then part of the cell.
    bool inQuotes = false;
    std::string part;
    while (true) {
        if (!std::getline(m_file, part)) {
            if (m_file.bad() || inQuotes) {
                m_broken = true;
                return false;
            }
            if (line.empty() && part.empty()) {
                return false;  // the end of the file
            }
            break;  // a last record without a line end
        }
        inQuotes ^= (std::count(part.begin(), part.end(), kQuote) % 2) != 0;
        line += part;
        if (line.size() > kMaxRecordBytes) {
            m_broken = true;
            line.clear();
            return false;
        }
        if (!inQuotes) {
            break;
        }
        line += '\n';
    }
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    return !(m_terminateOnBlankLine && line.empty());
}

bool ifstream::bad() const { return m_broken || m_file.bad(); }

}  // namespace csv
}  // namespace mini
