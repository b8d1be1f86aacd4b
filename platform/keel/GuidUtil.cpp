#include "keel/GuidUtil.h"

#include <openssl/rand.h>

#include <stdexcept>

namespace Keel {
namespace GuidUtil {

std::string CreateGuid()
{
    unsigned char bytes[16];
    if (RAND_bytes(bytes, sizeof(bytes)) != 1) {
        throw std::runtime_error("random source failed while creating a GUID");
    }
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);  // version 4
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant

    static const char kDigits[] = "0123456789ABCDEF";
    std::string guid;
    guid.reserve(2 * sizeof(bytes));
    for (unsigned char byte : bytes) {
        guid.push_back(kDigits[byte >> 4]);
        guid.push_back(kDigits[byte & 0x0F]);
    }
    return guid;
}

}  // namespace GuidUtil
}  // namespace Keel
