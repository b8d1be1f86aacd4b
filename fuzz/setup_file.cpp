// The encrypted set-up file reader on any file: the first byte chooses between the input as the
// file itself and the input as the document that the file encrypts. Either is read or refused.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "CommonMethod/DataEncryptionConfig.h"
#include "FuzzKit.h"
#include "keel/Encrypt.h"

namespace {

// One file for the whole run, removed when the run ends (libFuzzer ends through exit()).
class ScratchFile {
public:
    ScratchFile()
    {
        char pattern[] = "/tmp/fuzz-setup-XXXXXX";
        const int fd = ::mkstemp(pattern);
        if (fd >= 0) {
            ::close(fd);
            path_ = pattern;
        }
    }
    ~ScratchFile()
    {
        if (!path_.empty()) {
            ::unlink(path_.c_str());
        }
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

const std::string& scratchFile()
{
    static const ScratchFile file;
    return file.path();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) {
        return 0;
    }
    std::string file = fuzzkit::text(data + 1, size - 1);
    if (data[0] & 1) {
        const Keel::Encrypt::CAESParamsSetRAII params(comm_method::setupFileAESParams());
        std::string base64;
        if (!Keel::Encrypt::AESBase64Encode(base64, file)) {
            return 0;
        }
        file = base64;
    }
    const std::string& path = scratchFile();
    if (path.empty()) {
        return 0;
    }
    FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) {
        return 0;
    }
    std::fwrite(file.data(), 1, file.size(), out);
    std::fclose(out);
    comm_method::CDataEncryptionConfig config;
    if (config.loadConfig(path)) {
        fuzzkit::require(!config.databaseKey().empty(), "a loaded set-up file gives no database key");
    }
    return 0;
}
