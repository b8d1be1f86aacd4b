#include "keel/Encrypt.h"

#include <openssl/evp.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace Keel {
namespace Encrypt {

namespace {

constexpr size_t kBlockSize = 16;

// Never destroyed, so that code running at process exit may still encrypt.
struct ProcessParams {
    std::mutex mutex;
    AESParams params;
};

ProcessParams& TheProcessParams()
{
    static ProcessParams* const processParams = new ProcessParams;
    return *processParams;
}

// The live CAESParamsSetRAII objects of this thread, innermost last.
thread_local std::vector<AESParams> threadOverrides;

const EVP_CIPHER* CipherFor(const AESParams& params)
{
    switch (params.key.size()) {
    case 16:
        return EVP_aes_128_cbc();
    case 24:
        return EVP_aes_192_cbc();
    case 32:
        return EVP_aes_256_cbc();
    default:
        return nullptr;
    }
}

struct CipherContextDeleter {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};

// Runs AES-CBC with PKCS#7 padding over `in`; false on unusable parameters or bad padding.
bool RunCipher(std::string& out, const std::string& in, bool encrypt)
{
    out.clear();
    const AESParams params = GetAESParams();
    const EVP_CIPHER* cipher = CipherFor(params);
    if (cipher == nullptr || params.iv.size() != kBlockSize) {
        return false;
    }
    std::unique_ptr<EVP_CIPHER_CTX, CipherContextDeleter> context(EVP_CIPHER_CTX_new());
    if (!context) {
        return false;
    }
    const auto* key = reinterpret_cast<const unsigned char*>(params.key.data());
    const auto* iv = reinterpret_cast<const unsigned char*>(params.iv.data());
    if (EVP_CipherInit_ex(context.get(), cipher, nullptr, key, iv, encrypt ? 1 : 0) != 1) {
        return false;
    }
    std::string result(in.size() + kBlockSize, '\0');
    auto* target = reinterpret_cast<unsigned char*>(&result[0]);
    int written = 0;
    int finalWritten = 0;
    // EVP takes int lengths; texts beyond that are not AES material here.
    if (in.size() > static_cast<size_t>(INT32_MAX) - kBlockSize
        || EVP_CipherUpdate(context.get(), target, &written, reinterpret_cast<const unsigned char*>(in.data()),
                            static_cast<int>(in.size())) != 1
        || EVP_CipherFinal_ex(context.get(), target + written, &finalWritten) != 1) {
        return false;
    }
    result.resize(static_cast<size_t>(written) + static_cast<size_t>(finalWritten));
    out.swap(result);
    return true;
}

bool IsSkippedBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

}  // namespace

bool IsUsableAESParams(const AESParams& params)
{
    return CipherFor(params) != nullptr && params.iv.size() == kBlockSize;
}

bool SetAESParams(const AESParams& params)
{
    if (!IsUsableAESParams(params)) {
        return false;
    }
    ProcessParams& processParams = TheProcessParams();
    std::lock_guard<std::mutex> lock(processParams.mutex);
    processParams.params = params;
    return true;
}

AESParams GetAESParams()
{
    if (!threadOverrides.empty()) {
        return threadOverrides.back();
    }
    ProcessParams& processParams = TheProcessParams();
    std::lock_guard<std::mutex> lock(processParams.mutex);
    return processParams.params;
}

CAESParamsSetRAII::CAESParamsSetRAII(const AESParams& params)
{
    threadOverrides.push_back(params);
}

CAESParamsSetRAII::~CAESParamsSetRAII()
{
    threadOverrides.pop_back();
}

bool AESBase64Encode(std::string& out, const std::string& plain)
{
    std::string cipherText;
    if (!RunCipher(cipherText, plain, true)) {
        out.clear();
        return false;
    }
    return Base64Encode(out, cipherText);
}

bool AESBase64Decode(std::string& out, const std::string& base64)
{
    std::string cipherText;
    if (!Base64Decode(cipherText, base64)) {
        out.clear();
        return false;
    }
    return RunCipher(out, cipherText, false);
}

bool Sha256(unsigned char out[kSha256Size], const std::string& in, int rounds)
{
    if (rounds < 1) {
        return false;
    }
    unsigned char digest[kSha256Size];
    if (EVP_Digest(in.data(), in.size(), digest, nullptr, EVP_sha256(), nullptr) != 1) {
        return false;
    }
    for (int round = 1; round < rounds; ++round) {
        if (EVP_Digest(digest, sizeof digest, digest, nullptr, EVP_sha256(), nullptr) != 1) {
            return false;
        }
    }
    std::copy(digest, digest + kSha256Size, out);
    return true;
}

bool Base64Encode(std::string& out, const std::string& in)
{
    return Base64EncodeEx(out, reinterpret_cast<const unsigned char*>(in.data()), in.size());
}

bool Base64EncodeEx(std::string& out, const unsigned char* data, size_t size)
{
    out.clear();
    if (data == nullptr && size != 0) {
        return false;
    }
    if (size > static_cast<size_t>(INT_MAX) / 4 * 3) {
        return false;
    }
    std::string result((size + 2) / 3 * 4 + 1, '\0');  // EVP_EncodeBlock writes a closing NUL
    const int written =
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(&result[0]), data, static_cast<int>(size));
    result.resize(static_cast<size_t>(written));
    out.swap(result);
    return true;
}

bool Base64Decode(std::string& out, const std::string& in)
{
    out.clear();
    std::string symbols;
    symbols.reserve(in.size());
    for (const char c : in) {
        if (!IsSkippedBlank(c)) {
            symbols += c;
        }
    }
    if (symbols.size() % 4 != 0 || symbols.size() > static_cast<size_t>(INT_MAX)) {
        return false;
    }
    size_t padding = 0;
    while (padding < 2 && padding < symbols.size() && symbols[symbols.size() - 1 - padding] == '=') {
        ++padding;
    }
    // Padding only at the end: OpenSSL's block decoder would read an inner "=" as a zero.
    if (symbols.find('=') < symbols.size() - padding) {
        return false;
    }
    std::string result(symbols.size() / 4 * 3, '\0');
    const int written = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(&result[0]),
                                        reinterpret_cast<const unsigned char*>(symbols.data()),
                                        static_cast<int>(symbols.size()));
    if (written < 0 || static_cast<size_t>(written) < padding) {
        return false;
    }
    result.resize(static_cast<size_t>(written) - padding);  // the decoder counts padding as zeros
    out.swap(result);
    return true;
}

}  // namespace Encrypt
}  // namespace Keel
