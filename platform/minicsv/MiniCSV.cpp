#include "minicsv/MiniCSV.h"

namespace mini {
namespace csv {

ofstream::ofstream(const std::string& path)
    : m_file(path, std::ios::out | std::ios::trunc | std::ios::binary) {}

bool ofstream::is_open() const { return m_file.is_open(); }

void ofstream::write_line(const std::string& line) {
    m_file.write(line.data(), static_cast<std::streamsize>(line.size()));
    m_file.put('\n');
}

bool ofstream::flush() {
    m_file.flush();
    return m_file.good();
}

void ofstream::close() { m_file.close(); }

ifstream::ifstream(const std::string& path) : m_file(path, std::ios::in | std::ios::binary) {}

bool ifstream::is_open() const { return m_file.is_open(); }

void ifstream::set_terminate_on_blank_line(bool terminate) { m_terminateOnBlankLine = terminate; }

bool ifstream::read_line(std::string& line) {
    if (!std::getline(m_file, line)) {
        return false;
    }
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    return !(m_terminateOnBlankLine && line.empty());
}

bool ifstream::bad() const { return m_file.bad(); }

}  // namespace csv
}  // namespace mini
