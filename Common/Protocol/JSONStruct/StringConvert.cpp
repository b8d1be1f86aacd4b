#include "JSONStruct/StringConvert.h"

#include <sstream>

namespace visitorserver {

std::string intToString(int32_t value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

int32_t stringToInt(const std::string& text) {
    std::istringstream in(text);
    int32_t value = 0;
    in >> value;
    return value;
}

void joinIntList(std::string& out, const std::vector<int32_t>& values, char sep) {
    out.clear();
    out.reserve(values.size() * 3);
    for (size_t i = 0; i < values.size(); ++i) {
        if (i != 0) {
            out += sep;
        }
        out += intToString(values[i]);
    }
}

void splitIntList(std::vector<int32_t>& out, const std::string& text, char sep) {
    std::vector<std::string> pieces;
    splitString(pieces, text, sep);
    out.clear();
    out.reserve(pieces.size());
    for (const std::string& piece : pieces) {
        out.push_back(stringToInt(piece));
    }
}

void splitString(std::vector<std::string>& out, const std::string& text, char sep) {
    out.clear();
    std::string::size_type start = 0;
    while (start <= text.size()) {
        std::string::size_type end = text.find(sep, start);
        if (end == std::string::npos) {
            end = text.size();
        }
        if (end > start) {
            out.emplace_back(text, start, end - start);
        }
        start = end + 1;
    }
}

bool isNumeric(const std::string& text) {
    std::stringstream stream;
    stream << text;
    unsigned long long value = 0;
    stream >> value;
    return stream.eof();
}

void joinNumbers(std::string& out, const std::vector<std::string>& items, char sep) {
    out.clear();
    out.reserve(items.size() * 3);
    for (size_t i = 0; i < items.size(); ++i) {
        if (i != 0) {
            out += sep;
        }
        std::ostringstream item;
        item << items[i];
        out += item.str();
    }
}

long stringToLong(const std::string& text) {
    std::istringstream in(text);
    long value = 0;
    in >> value;
    return value;
}

}  // namespace visitorserver
