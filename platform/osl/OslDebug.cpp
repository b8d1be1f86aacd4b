#include "osl/OslDebug.h"

#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <string>

void OSL_OutputDebug(const char* tag, const char* format, ...)
{
    if (tag == nullptr || format == nullptr) {
        return;
    }
    char text[4096];
    va_list args;
    va_start(args, format);
    const int length = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (length < 0) {
        return;
    }
    std::string line = std::string("[") + tag + "] " + text + "\n";
    const char* at = line.data();
    size_t left = line.size();
    while (left > 0) {
        const ssize_t written = ::write(STDERR_FILENO, at, left);
        if (written <= 0) {
            return;
        }
        at += written;
        left -= static_cast<size_t>(written);
    }
}
