#pragma once

#include <cstdint>

namespace Keel {
namespace Error {

// The two-number error code of the platform; (0, 0) is success.
struct ErrorCode {
    int32_t first = 0;
    int32_t second = 0;

    ErrorCode() = default;
    ErrorCode(int32_t firstNumber, int32_t secondNumber) : first(firstNumber), second(secondNumber) {}

    bool operator==(const ErrorCode& other) const { return first == other.first && second == other.second; }
    bool operator!=(const ErrorCode& other) const { return !(*this == other); }
};

// The last error is kept per thread: a thread sees only what it set itself, (0, 0) until then.
void SetLastError(const ErrorCode& code);
void SetLastError(int32_t first, int32_t second);
ErrorCode GetLastError();

}  // namespace Error
}  // namespace Keel
