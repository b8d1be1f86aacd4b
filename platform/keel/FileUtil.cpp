#include "keel/FileUtil.h"

#include <unistd.h>

#include <mutex>
#include <vector>

namespace Keel {
namespace FileUtil {

namespace {

std::string ReadExeDir()
{
    std::vector<char> buffer(256);
    for (;;) {
        const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0) {
            return std::string();
        }
        if (static_cast<size_t>(length) < buffer.size()) {
            const std::string path(buffer.data(), static_cast<size_t>(length));
            const size_t slash = path.rfind('/');
            return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
        }
        buffer.resize(buffer.size() * 2);
    }
}

// Never destroyed, so that code running at process exit may still ask.
struct Utf8Dir {
    std::mutex mutex;
    bool set = false;
    std::string dir;
};

Utf8Dir& TheUtf8Dir()
{
    static Utf8Dir* const utf8Dir = new Utf8Dir;
    return *utf8Dir;
}

}  // namespace

std::string GetCurExeDir()
{
    static const std::string dir = ReadExeDir();
    return dir;
}

void InitCurExeDirUtf8(const std::string& dirUtf8)
{
    Utf8Dir& utf8Dir = TheUtf8Dir();
    std::lock_guard<std::mutex> lock(utf8Dir.mutex);
    utf8Dir.dir = dirUtf8;
    utf8Dir.set = true;
}

std::string GetCurExeDirUtf8()
{
    {
        Utf8Dir& utf8Dir = TheUtf8Dir();
        std::lock_guard<std::mutex> lock(utf8Dir.mutex);
        if (utf8Dir.set) {
            return utf8Dir.dir;
        }
    }
    return GetCurExeDir();
}

}  // namespace FileUtil
}  // namespace Keel
