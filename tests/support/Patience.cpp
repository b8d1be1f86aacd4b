#include "support/Patience.h"

#include <algorithm>
#include <thread>

namespace support {

bool eventually(const std::function<bool()>& done, std::chrono::milliseconds patience)
{
    const auto start = std::chrono::steady_clock::now();
    const auto end = start + patience;
    while (!done()) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= end) {
            return done();
        }
        const auto pause = std::chrono::duration_cast<std::chrono::milliseconds>(now - start) / 10;
        std::this_thread::sleep_for(
            std::clamp(pause, std::chrono::milliseconds(2), std::chrono::milliseconds(50)));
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
