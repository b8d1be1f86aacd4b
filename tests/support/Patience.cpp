#include "support/Patience.h"

#include <thread>

namespace support {

bool eventually(const std::function<bool()>& done, std::chrono::milliseconds patience)
{
    const auto end = std::chrono::steady_clock::now() + patience;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end) {
            return done();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

std::string wholeLines(const std::string& text)
{
    return text.substr(0, text.find_last_of('\n') + 1);  // npos + 1 == 0: no line is whole yet
}

bool hasWholeLine(const std::string& text, const std::string& expected)
{
    return wholeLines(text).find(expected) != std::string::npos;
}

}  // namespace support
