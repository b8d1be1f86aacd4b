#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "keel/Log.h"

namespace Keel {

// One line as the logger was given it.
struct LogRecord {
    LogLevel level = LogLevel::Info;
    std::string message;   // the formatted text
    std::string function;  // the signature, as __PRETTY_FUNCTION__ spells it
    std::string file;      // as __FILE__ spells it
    int line = 0;
};

// Test sink: while alive, records every line logged from any thread, in logging order, whether
// or not log4cxx is set up. Several captures may be alive at once; each records every line logged
// during its own life. Thread-safe.
class LogCapture : public CNoncopyable {
public:
    LogCapture();
    ~LogCapture();

    std::vector<LogRecord> records() const;
    // Whether / how often a line with this level and exactly this formatted text was recorded.
    bool has(LogLevel level, const std::string& message) const;
    size_t count(LogLevel level, const std::string& message) const;
    // How many lines with this level hold `text` in their formatted text.
    size_t countHolding(LogLevel level, const std::string& text) const;
    void clear();

private:
    std::vector<LogRecord> records_;  // guarded by the logger's capture lock
};

}  // namespace Keel
