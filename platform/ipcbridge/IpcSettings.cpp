#include "ipcbridge/IpcSettings.h"

#include <unistd.h>

#include <cctype>
#include <cstdlib>

#include "keel/Log.h"

namespace ipcbridge {
namespace {

constexpr size_t kDefaultMaxFrame = 64u * 1024 * 1024;
constexpr size_t kLeastMaxFrame = 4096;
constexpr size_t kMostMaxFrame = 1024u * 1024 * 1024;

std::string Env(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

}  // namespace

std::string SocketDirectory()
{
    const std::string configured = Env("VS_IPC_DIR");
    if (!configured.empty()) {
        return configured;
    }
    const std::string runtime = Env("XDG_RUNTIME_DIR");
    if (!runtime.empty() && runtime[0] == '/') {
        return runtime + "/visitor-suite-ipc";
    }
    return "/tmp/visitor-suite-ipc-" + std::to_string(::geteuid());
}

size_t MaxFrameBytes()
{
    const std::string configured = Env("VS_IPC_MAX_FRAME");
    if (configured.empty()) {
        return kDefaultMaxFrame;
    }
    char* end = nullptr;
    const unsigned long long value = std::strtoull(configured.c_str(), &end, 10);
    if (configured[0] < '0' || configured[0] > '9' || *end != '\0' || value < kLeastMaxFrame || value > kMostMaxFrame) {
        LOG_WARN("VS_IPC_MAX_FRAME must be a number of bytes from %zu to %zu; using %zu.", kLeastMaxFrame, kMostMaxFrame,
                 kDefaultMaxFrame);
        return kDefaultMaxFrame;
    }
    return static_cast<size_t>(value);
}

std::string LogViewerServerName()
{
    static const char kPrefix[] = "Vexa-Orbit_ClientFramework_IpcHub_";
    static const char kDefaultSuffix[] = "5D0E8B14C27A49F3A61E09D7B35C8E20";
    std::string suffix = Env("VS_LOGVIEWER_SERVER_SUFFIX");
    if (suffix.empty()) {
        return std::string(kPrefix) + kDefaultSuffix;
    }
    bool hex = suffix.size() == 32;
    for (char& c : suffix) {
        hex = hex && std::isxdigit(static_cast<unsigned char>(c)) != 0;
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    if (!hex) {
        LOG_WARN("VS_LOGVIEWER_SERVER_SUFFIX must be 32 hexadecimal digits; using the built-in suffix.");
        return std::string(kPrefix) + kDefaultSuffix;
    }
    return kPrefix + suffix;
}

std::string IdentityToken(const std::string& component)
{
    const std::string configured = Env("VS_IPC_TOKEN");
    if (!configured.empty()) {
        return configured;
    }
    if (component == "VisitorManagement.S") {
        return "QWT604218PLMZB095317XCVDA26RTY4K";
    }
    if (component == "Log.C") {
        return "A3C95E07B18D4F26E90C7A5D3B61F842";
    }
    return "";
}

std::string IdentityTokenProblem(const std::string& token)
{
    const size_t most = kMaxIdentityBytes - 1 - kMaxComponentNameBytes;
    if (token.empty()) {
        return "the token is empty";
    }
    if (token.find('_') != std::string::npos) {
        return "the token holds a '_', where a component's identity ends its name";
    }
    if (token.size() > most) {
        return "the token is longer than " + std::to_string(most) + " bytes, more than a component's identity carries";
    }
    return "";
}

}  // namespace ipcbridge
