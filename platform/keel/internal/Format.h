#pragma once

// Inside the keel library only.

#include <cstdarg>
#include <string>

namespace Keel {
namespace internal {

// vsnprintf into a new text of any length; `args` is consumed. A null format gives "".
std::string VFormat(const char* format, va_list args);

}  // namespace internal
}  // namespace Keel
