#pragma once

#include <string>

namespace Keel {
namespace GuidUtil {

// A new random identifier: 32 upper-case hexadecimal digits without dashes (a version-4 UUID
// drawn from the cryptographic random source). Throws std::runtime_error when the random source
// fails, rather than hand out an identifier that is not unique.
std::string CreateGuid();

}  // namespace GuidUtil
}  // namespace Keel
