#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <httplib.h>

#include "JSONStruct/JsonText.h"
#include "support/Patience.h"
#include "support/ScratchFolder.h"

extern char** environ;

namespace hosttest {

namespace fs = std::filesystem;

constexpr const char kToken[] = "HOSTTESTTOKEN0123456789ABCDEF0123";

// The components' log template: the host's log goes to files below the user-data root.
constexpr const char kLogTemplate[] =
    "log4j.rootLogger=INFO, R, error\n"
    "log4j.appender.R=org.apache.log4j.FileAppender\n"
    "log4j.appender.R.File=template.txt\n"
    "log4j.appender.R.layout=org.apache.log4j.PatternLayout\n"
    "log4j.appender.R.layout.ConversionPattern=%d %p [%M] %m%n\n"
    "log4j.appender.error=org.apache.log4j.FileAppender\n"
    "log4j.appender.error.File=template.Error.txt\n"
    "log4j.appender.error.Threshold=ERROR\n"
    "log4j.appender.error.layout=org.apache.log4j.PatternLayout\n"
    "log4j.appender.error.layout.ConversionPattern=%d %p [%M] %m%n\n";

// A throw-away installation in a new folder under /tmp, removed at the end:
//   bin/<name>   links to the test component (its name is the link's name)
//   maintain/    the product configuration (fixtures/userdata/maintain) and a log template of
//                plain file appenders
//   run/         the runtime directory (sockets, gateway files)
//   users/       the folder that stands for the public users folder
//   markers/     where components note "clientDisconnected"
class Installation {
public:
    Installation() : dir_(folder_.path())
    {
        fs::create_directories(dir_ + "/bin");
        fs::create_directories(dir_ + "/markers");
        fs::create_directories(dir_ + "/maintain");
        fs::copy_file(std::string(VS_FIXTURES_DIR) + "/userdata/maintain/Setup.xml.benchmark",
                      dir_ + "/maintain/Setup.xml.benchmark");
        std::ofstream(dir_ + "/maintain/log4cxx.properties.benchmark") << kLogTemplate;
    }
    Installation(const Installation&) = delete;
    Installation& operator=(const Installation&) = delete;

    const std::string& dir() const { return dir_; }
    std::string runtimeDir() const { return dir_ + "/run"; }
    std::string usersDir() const { return dir_ + "/users"; }
    std::string markersDir() const { return dir_ + "/markers"; }

    // The path of a test component called `name`.
    std::string component(const std::string& name) const
    {
        const std::string path = dir_ + "/bin/" + name;
        std::error_code ignored;
        fs::create_symlink(VS_HOST_TEST_COMPONENT_PROGRAM, path, ignored);
        return path;
    }

    // The usual options: runtime dir, users dir, the test token and `programs`.
    std::vector<std::string> hostArgs(const std::vector<std::string>& programs) const
    {
        std::vector<std::string> args{"--runtime-dir", runtimeDir(), "--user-data-root", usersDir(), "--token", kToken};
        for (const std::string& program : programs) {
            args.push_back("--start");
            args.push_back(component(program));
        }
        return args;
    }

private:
    support::Folder folder_;
    std::string dir_;
};

// The test's environment with `env` ("NAME=value" texts) set over it.
inline std::vector<std::string> environmentWith(const std::vector<std::string>& env)
{
    std::vector<std::string> environment = env;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        const std::string name = text.substr(0, text.find('=') + 1);
        bool replaced = false;
        for (const std::string& set : env) {
            replaced = replaced || set.compare(0, name.size(), name) == 0;
        }
        if (!replaced) {
            environment.push_back(text);
        }
    }
    return environment;
}

// The texts as the null-ended list of C strings that exec takes; valid while the texts are.
inline std::vector<char*> cStrings(const std::vector<std::string>& texts)
{
    std::vector<char*> out;
    for (const std::string& text : texts) {
        out.push_back(const_cast<char*>(text.c_str()));
    }
    out.push_back(nullptr);
    return out;
}

// A program started by the test with an argument list, in the test's environment with `env`
// ("NAME=value" texts) set over it, its output (stdout and stderr) into the file `output`; killed
// at the end when it still runs.
class ChildProcess {
public:
    ChildProcess(const std::string& program, const std::vector<std::string>& args, const std::vector<std::string>& env,
                 const std::string& output)
    {
        std::vector<std::string> argv{program};
        argv.insert(argv.end(), args.begin(), args.end());
        const std::vector<std::string> environment = environmentWith(env);
        posix_spawn_file_actions_t actions;
        ::posix_spawn_file_actions_init(&actions);
        ::posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        const std::vector<char*> argvPointers = cStrings(argv);
        const std::vector<char*> envPointers = cStrings(environment);
        const int error =
            ::posix_spawn(&pid_, argv[0].c_str(), &actions, nullptr, argvPointers.data(), envPointers.data());
        ::posix_spawn_file_actions_destroy(&actions);
        EXPECT_EQ(error, 0);
        if (error != 0) {
            pid_ = -1;
        }
    }
    ~ChildProcess()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool running() const { return pid_ > 0; }
    int pid() const { return pid_; }
    void signal(int number) const { ::kill(pid_, number); }

    // Waits for the program to end; its exit status, or nullopt when it ended otherwise or not in
    // time.
    std::optional<int> waitExit()
    {
        int status = 0;
        const bool ended = pid_ > 0 && support::eventually([&] { return ::waitpid(pid_, &status, WNOHANG) == pid_; });
        if (!ended) {
            return std::nullopt;
        }
        pid_ = -1;
        return WIFEXITED(status) ? std::optional<int>(WEXITSTATUS(status)) : std::nullopt;
    }

private:
    pid_t pid_ = -1;
};

// framework-host as a child of the test, its output in files of the installation. A host still
// running at the end is stopped with SIGTERM and must end cleanly (a sanitizer finding in it would
// change its status); only when it does not end is it killed.
class HostProcess {
public:
    // `env`: further NAME=VALUE settings of the host's (and so its components') environment.
    HostProcess(const Installation& installation, const std::vector<std::string>& args,
                std::vector<std::string> env = {})
        : output_(installation.dir() + "/host.out"),
          child_(VS_FRAMEWORK_HOST_PROGRAM, args, withMarkers(installation, env), output_)
    {
    }
    ~HostProcess()
    {
        if (!child_.running()) {
            return;
        }
        child_.signal(SIGTERM);
        const std::optional<int> status = child_.waitExit();
        EXPECT_EQ(status, std::optional<int>(0)) << "framework-host said:\n" << support::readFile(output_);
    }
    HostProcess(const HostProcess&) = delete;
    HostProcess& operator=(const HostProcess&) = delete;

    void signal(int number) const { child_.signal(number); }
    int pid() const { return child_.pid(); }
    // What the host has written to its stdout and stderr so far.
    std::string output() const { return support::readFile(output_); }

    // Waits for the host to end; its exit status, or nullopt when it ended otherwise or not in
    // time.
    std::optional<int> waitExit() { return child_.waitExit(); }

private:
    static std::vector<std::string> withMarkers(const Installation& installation, std::vector<std::string>& env)
    {
        env.push_back("VS_HOST_TEST_MARKERS=" + installation.markersDir());
        return env;
    }

    std::string output_;
    ChildProcess child_;
};

// A client of the gateway whose address and token it reads from the runtime directory (waiting
// for the files to appear).
class GatewayClient {
public:
    explicit GatewayClient(const std::string& runtimeDir)
    {
        const std::string addressFile = runtimeDir + "/gateway.addr";
        EXPECT_TRUE(support::eventually([&] { return fs::exists(addressFile); })) << "the gateway never came up";
        std::string address = support::readFile(addressFile);
        token_ = support::readFile(runtimeDir + "/gateway.token");
        address.erase(address.find_last_not_of('\n') + 1);
        token_.erase(token_.find_last_not_of('\n') + 1);
        const size_t colon = address.rfind(':');
        host_ = address.substr(0, colon);
        port_ = std::stoi(address.substr(colon + 1));
    }

    const std::string& token() const { return token_; }
    int port() const { return port_; }

    httplib::Result send(const std::string& method, const std::string& path, const std::string& body = "",
                         httplib::Headers headers = {}, const std::optional<std::string>& token = std::nullopt) const
    {
        httplib::Client client(host_, port_);
        client.set_read_timeout(2 * support::kPatience);  // beyond the host's own wait for a component
        if (!headers.count("Authorization")) {
            headers.emplace("Authorization", "Bearer " + token.value_or(token_));
        }
        if (method == "GET") {
            return client.Get(path.c_str(), headers);
        }
        if (method == "DELETE") {
            return client.Delete(path.c_str(), headers, body, "application/json");
        }
        return client.Post(path.c_str(), headers, body, "application/json");
    }

    // The JSON of a GET that must answer 200.
    protocol::JsonPtr getJson(const std::string& path) const
    {
        const httplib::Result result = send("GET", path);
        if (!result || result->status != 200) {
            ADD_FAILURE() << "GET " << path << " failed";
            return protocol::JsonPtr(cJSON_CreateArray());
        }
        return protocol::JsonPtr(cJSON_Parse(result->body.c_str()));
    }

private:
    std::string host_;
    int port_ = 0;
    std::string token_;
};

// The text member `key` of `object` ("" when missing).
inline std::string text(const cJSON* object, const char* key)
{
    const cJSON* item = cJSON_GetObjectItemCaseSensitive(object, key);
    return cJSON_IsString(item) ? item->valuestring : "";
}

// The elements of a JSON array.
inline std::vector<const cJSON*> elements(const cJSON* array)
{
    std::vector<const cJSON*> out;
    for (const cJSON* item = array != nullptr ? array->child : nullptr; item != nullptr; item = item->next) {
        out.push_back(item);
    }
    return out;
}

// How many notifications "initFinish" the host has seen.
inline size_t initFinishCount(const GatewayClient& gateway)
{
    size_t count = 0;
    const protocol::JsonPtr notifications = gateway.getJson("/host/notifications");
    for (const cJSON* entry : elements(notifications.get())) {
        count += text(entry, "type") == "initFinish" ? 1 : 0;
    }
    return count;
}

}  // namespace hosttest
