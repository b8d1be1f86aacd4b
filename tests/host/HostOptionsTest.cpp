#include "host/HostOptions.h"

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/ScratchFolder.h"
#include "keel/FileUtil.h"

namespace {

using frameworkhost::HostOptions;
using frameworkhost::parseHostOptions;

// parseHostOptions over a command line given as words; `errors`, when given, receives its stderr.
int parse(std::vector<std::string> words, HostOptions& options, std::string* errors = nullptr)
{
    words.insert(words.begin(), "framework-host");
    std::vector<const char*> argv;
    for (const std::string& word : words) {
        argv.push_back(word.c_str());
    }
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int status = parseHostOptions(static_cast<int>(argv.size()), argv.data(), options);
    testing::internal::GetCapturedStdout();
    const std::string stderrText = testing::internal::GetCapturedStderr();
    if (errors != nullptr) {
        *errors = stderrText;
    }
    return status;
}

TEST(HostOptions, ReadsEveryOptionAndResolvesPaths)
{
    HostOptions options;
    ASSERT_EQ(parse({"--runtime-dir", "/run/vs/", "--user-data-root", "/data/users", "--http-port", "8080", "--start",
                     "VisitorService", "--start", "/opt/vs/bin/LogViewer", "--component-args", "3 x", "--reply-timeout",
                     "250", "--token", "ABC", "--grace", "100", "--logs", "/data/logs.json", "--reply-least-rate", "4096"},
                    options),
              -1);
    EXPECT_EQ(options.runtimeDir, "/run/vs");
    EXPECT_EQ(options.userDataRoot, "/data/users");
    EXPECT_EQ(options.httpPort, 8080);
    EXPECT_EQ(options.programs,
              (std::vector<std::string>{Keel::FileUtil::GetCurExeDir() + "VisitorService", "/opt/vs/bin/LogViewer"}));
    EXPECT_EQ(options.componentArgs, "3 x");
    EXPECT_EQ(options.replyTimeoutMs, 250);
    EXPECT_EQ(options.token, "ABC");
    EXPECT_EQ(options.graceMs, 100);
    EXPECT_EQ(options.logsFile, "/data/logs.json");
    EXPECT_EQ(options.leastReplyRate, 4096u);

    HostOptions relative;
    ASSERT_EQ(parse({"--runtime-dir", "run/../sockets", "--start", "./bin/Component", "--logs", "logs.json"}, relative),
              -1);
    const std::string cwd = std::filesystem::current_path().string();
    EXPECT_EQ(relative.runtimeDir, cwd + "/sockets");
    EXPECT_EQ(relative.logsFile, cwd + "/logs.json");
    EXPECT_EQ(relative.programs, std::vector<std::string>{cwd + "/bin/Component"});
}

TEST(HostOptions, DefaultsServeAComponentOnItsOwnSettings)
{
    HostOptions options;
    ASSERT_EQ(parse({}, options), -1);
    EXPECT_FALSE(options.runtimeDir.empty());
    EXPECT_EQ(options.httpPort, 0);
    EXPECT_TRUE(options.programs.empty());
    EXPECT_EQ(options.componentArgs, "0 0");
    EXPECT_EQ(options.replyTimeoutMs, 10000);
    EXPECT_EQ(options.leastReplyRate, 1048576u);
    EXPECT_EQ(options.token, "");
}

TEST(HostOptions, UsageErrorsEndWithTwoAndHelpWithZero)
{
    struct Case {
        const char* name;
        std::vector<std::string> words;
        int status;
    };
    const Case cases[] = {
        {"help", {"--help"}, 0},
        {"unknown option", {"--frobnicate"}, 2},
        {"port out of range", {"--http-port", "70000"}, 2},
        {"port not a number", {"--http-port", "eighty"}, 2},
        {"reply time-out of zero", {"--reply-timeout", "0"}, 2},
        {"least reply rate of zero", {"--reply-least-rate", "0"}, 2},
        {"least reply rate not a number", {"--reply-least-rate", "fast"}, 2},
        {"missing value", {"--start"}, 2},
        {"empty runtime dir", {"--runtime-dir", ""}, 2},
    };
    for (const Case& c : cases) {
        HostOptions options;
        EXPECT_EQ(parse(c.words, options), c.status) << c.name;
    }
}

// The token can come from a file, kept out of the process list; a file without one is a usage error.
TEST(HostOptions, ReadsTheTokenFromAFile)
{
    const support::Folder folder;
    struct Case {
        const char* name;
        std::string content;
        int status;
        std::string token;
    };
    const Case cases[] = {
        {"one line", "ABC\n", -1, "ABC"},
        {"no line end, trailing blanks", "ABC \t", -1, "ABC"},
        {"a Windows line end and more lines", "ABC\r\nDEF\n", -1, "ABC"},
        {"the longest token an identity carries", std::string(383, 'T') + "\n", -1, std::string(383, 'T')},
        {"a longer token", std::string(384, 'T') + "\n", 2, ""},
        {"a token with an underscore", "AB_C\n", 2, ""},
        {"a line over the file's limit", std::string(4097, 'T'), 2, ""},
        {"an empty file", "", 2, ""},
        {"an empty first line", "\nABC\n", 2, ""},
    };
    for (const Case& c : cases) {
        const std::string path = folder("/token");
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.content;
        HostOptions options;
        EXPECT_EQ(parse({"--token-file", path}, options), c.status) << c.name;
        EXPECT_EQ(options.token, c.token) << c.name;
    }
    // A token no identity can carry is refused in words, from wherever it comes.
    for (const std::string source : {"--token", "VS_IPC_TOKEN"}) {
        const bool fromEnvironment = source == "VS_IPC_TOKEN";
        if (fromEnvironment) {
            ::setenv("VS_IPC_TOKEN", "AB_C", 1);
        }
        HostOptions options;
        std::string errors;
        EXPECT_EQ(parse(fromEnvironment ? std::vector<std::string>{} : std::vector<std::string>{"--token", "AB_C"},
                        options, &errors),
                  2);
        EXPECT_EQ(errors, source + ": the token holds a '_', where a component's identity ends its name.\n");
        ::unsetenv("VS_IPC_TOKEN");
    }
    HostOptions options;
    EXPECT_EQ(parse({"--token-file", folder("/missing")}, options), 2);
    EXPECT_EQ(parse({"--token-file", folder("/token"), "--token", "ABC"}, options), 2);
}

}  // namespace
