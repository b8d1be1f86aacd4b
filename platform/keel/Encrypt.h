#pragma once

#include <cstddef>
#include <string>

namespace Keel {
namespace Encrypt {

// Key and initialisation vector of the AES functions below. Both are byte texts: the key is 16,
// 24 or 32 bytes (AES-128, AES-192, AES-256), the initialisation vector 16 bytes. The default
// (two empty texts) is not usable: AES operations fail while it is in effect.
struct AESParams {
    std::string key;
    std::string iv;
};

// True when `params` can be used: a key of 16, 24 or 32 bytes and an IV of 16 bytes.
bool IsUsableAESParams(const AESParams& params);

// Makes `params` the process-wide AES parameters. True when they are usable and now in effect;
// false leaves the current ones unchanged. Thread-safe.
bool SetAESParams(const AESParams& params);

// The parameters in effect on the calling thread: the innermost live CAESParamsSetRAII of this
// thread, else the process-wide ones (two empty texts until SetAESParams succeeds).
AESParams GetAESParams();

// While alive, `params` are the parameters in effect for the AES calls of the constructing
// thread only; other threads keep theirs. Objects nest: the destructor restores what was in
// effect before. Destroy it on the thread that made it.
class CAESParamsSetRAII {
public:
    explicit CAESParamsSetRAII(const AESParams& params);
    ~CAESParamsSetRAII();
    CAESParamsSetRAII(const CAESParamsSetRAII&) = delete;
    CAESParamsSetRAII& operator=(const CAESParamsSetRAII&) = delete;
};

// AES in CBC mode with PKCS#7 padding, under the parameters in effect (GetAESParams), with the
// cipher text carried as standard Base64 (see Base64Encode).
// AESBase64Encode: `out` := Base64 of the encrypted `plain`. False (and `out` empty) when the
// parameters are not usable.
bool AESBase64Encode(std::string& out, const std::string& plain);
// AESBase64Decode: `out` := the decrypted text of `base64`. False (and `out` empty) when the
// parameters are not usable, the Base64 text is malformed, or the padding does not check out
// (a wrong key or a damaged text).
bool AESBase64Decode(std::string& out, const std::string& base64);

constexpr size_t kSha256Size = 32;

// Iterated SHA-256: `out` (32 bytes) := SHA-256 applied `rounds` times, first to `in`, then each
// time to the 32-byte digest of the round before; so rounds 1 is plain SHA-256(in) and rounds 100
// is SHA-256 of SHA-256 ... of in, 100 digests deep. False (and `out` untouched) when rounds is
// below 1. The result depends only on `in` and `rounds`.
bool Sha256(unsigned char out[kSha256Size], const std::string& in, int rounds);

// Standard Base64 (RFC 4648 alphabet "A-Z a-z 0-9 + /", "=" padding, no line breaks).
bool Base64Encode(std::string& out, const std::string& in);
// The same over `size` raw bytes.
bool Base64EncodeEx(std::string& out, const unsigned char* data, size_t size);
// Decodes standard Base64; blanks, tabs, carriage returns and line feeds anywhere are skipped.
// False (and `out` empty) for any other character outside the alphabet, a length that is not a
// multiple of 4, or "=" anywhere but in the last two places.
bool Base64Decode(std::string& out, const std::string& in);

}  // namespace Encrypt
}  // namespace Keel
