#include "ipcbridge/IpcSettings.h"

#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// Sets or clears one environment variable for the test and puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name)
    {
        const char* old = ::getenv(name);
        hadOld_ = old != nullptr;
        old_ = hadOld_ ? old : "";
        value != nullptr ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    ~ScopedEnv() { hadOld_ ? ::setenv(name_, old_.c_str(), 1) : ::unsetenv(name_); }

private:
    const char* name_;
    bool hadOld_;
    std::string old_;
};

TEST(IpcSettings, MaxFrameBytesTakesOnlyWholeNumbersInRange)
{
    const size_t kDefault = 64u * 1024 * 1024;
    struct Case {
        const char* value;
        size_t expected;
    };
    const Case cases[] = {
        {nullptr, kDefault},   {"", kDefault},           {"1048576", 1048576}, {"4096", 4096},
        {"4095", kDefault},    {"1073741825", kDefault}, {"-5", kDefault},     {"12abc", kDefault},
        {" 65536", kDefault},  {"abc", kDefault},
    };
    for (const Case& c : cases) {
        ScopedEnv env("VS_IPC_MAX_FRAME", c.value);
        EXPECT_EQ(ipcbridge::MaxFrameBytes(), c.expected) << (c.value != nullptr ? c.value : "(unset)");
    }
}

TEST(IpcSettings, SocketDirectoryPrefersTheSettingThenTheRuntimeDirectory)
{
    const std::string perUser = "/tmp/visitor-suite-ipc-" + std::to_string(::geteuid());
    struct Case {
        const char* setting;
        const char* runtime;
        std::string expected;
    };
    const Case cases[] = {
        {"/srv/ipc", "/run/user/1000", "/srv/ipc"},
        {nullptr, "/run/user/1000", "/run/user/1000/visitor-suite-ipc"},
        {nullptr, "relative/dir", perUser},
        {nullptr, nullptr, perUser},
    };
    for (const Case& c : cases) {
        ScopedEnv setting("VS_IPC_DIR", c.setting);
        ScopedEnv runtime("XDG_RUNTIME_DIR", c.runtime);
        EXPECT_EQ(ipcbridge::SocketDirectory(), c.expected);
    }
}

TEST(IpcSettings, IdentityTokenIsTheSettingOrTheComponentsBuiltInToken)
{
    {
        ScopedEnv token("VS_IPC_TOKEN", nullptr);
        EXPECT_EQ(ipcbridge::IdentityToken("VisitorManagement.S"), "QWT604218PLMZB095317XCVDA26RTY4K");
        EXPECT_EQ(ipcbridge::IdentityToken("Log.C"), "A3C95E07B18D4F26E90C7A5D3B61F842");
        EXPECT_EQ(ipcbridge::IdentityToken("Other.C"), "");
    }
    ScopedEnv token("VS_IPC_TOKEN", "0123456789ABCDEF0123456789ABCDEF");
    EXPECT_EQ(ipcbridge::IdentityToken("VisitorManagement.S"), "0123456789ABCDEF0123456789ABCDEF");
    EXPECT_EQ(ipcbridge::IdentityToken("Other.C"), "0123456789ABCDEF0123456789ABCDEF");
}

}  // namespace

TEST(IpcSettings, LogViewerServerNameTakesOnlyA32DigitHexSuffix)
{
    const std::string prefix = "Vexa-Orbit_ClientFramework_IpcHub_";
    const std::string builtIn = prefix + "5D0E8B14C27A49F3A61E09D7B35C8E20";
    struct Case {
        const char* suffix;
        std::string expected;
    };
    const Case cases[] = {
        {nullptr, builtIn},
        {"", builtIn},
        {"00112233445566778899AABBCCDDEEFF", prefix + "00112233445566778899AABBCCDDEEFF"},
        {"00112233445566778899aabbccddeeff", prefix + "00112233445566778899AABBCCDDEEFF"},
        {"00112233445566778899AABBCCDDEEF", builtIn},     // 31 digits
        {"../../../../tmp/elsewhere/socket", builtIn},    // not a name at all
        {"00112233445566778899AABBCCDDEEFG", builtIn},
    };
    for (const Case& c : cases) {
        ScopedEnv env("VS_LOGVIEWER_SERVER_SUFFIX", c.suffix);
        EXPECT_EQ(ipcbridge::LogViewerServerName(), c.expected) << (c.suffix != nullptr ? c.suffix : "(unset)");
    }
}
