#include "keel/Error.h"

namespace Keel {
namespace Error {

namespace {
thread_local ErrorCode t_lastError;
}

void SetLastError(const ErrorCode& code)
{
    t_lastError = code;
}

void SetLastError(int32_t first, int32_t second)
{
    t_lastError = ErrorCode(first, second);
}

ErrorCode GetLastError()
{
    return t_lastError;
}

}  // namespace Error
}  // namespace Keel
