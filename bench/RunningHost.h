#pragma once
// framework-host started from a benchmark, as a site runs it: its own process in a throw-away
// folder, with the host's test component "ComponentA", reached through its gateway.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace benchhost {

namespace fs = std::filesystem;

constexpr const char kToken[] = "BENCHTOKEN0123456789ABCDEF012345";  // the component's identity token

inline std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    text.erase(text.find_last_not_of('\n') + 1);
    return text;
}

// A /proc/<pid>/status figure in bytes ("VmRSS", "VmHWM").
inline double statusBytes(int pid, const std::string& name)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(name + ":", 0) == 0) {
            return std::stod(line.substr(name.size() + 1)) * 1024;
        }
    }
    return 0;
}

// framework-host with the test component "ComponentA" in a throw-away folder.
class RunningHost {
public:
    explicit RunningHost(const std::vector<std::string>& extraArgs = {})
    {
        char pattern[] = "/tmp/vs-bench-XXXXXX";
        dir_ = ::mkdtemp(pattern) != nullptr ? pattern : "";
        fs::create_directories(dir_ + "/bin");
        fs::create_directories(dir_ + "/maintain");
        fs::copy_file(std::string(VS_FIXTURES_DIR) + "/userdata/maintain/Setup.xml.benchmark",
                      dir_ + "/maintain/Setup.xml.benchmark");
        fs::create_symlink(VS_HOST_TEST_COMPONENT_PROGRAM, dir_ + "/bin/ComponentA");
        std::vector<std::string> args = {VS_FRAMEWORK_HOST_PROGRAM, "--runtime-dir", dir_ + "/run",
                                         "--user-data-root", dir_ + "/users", "--token", kToken,
                                         "--start", dir_ + "/bin/ComponentA"};
        args.insert(args.end(), extraArgs.begin(), extraArgs.end());
        std::vector<char*> argv;
        for (std::string& arg : args) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        ::posix_spawn_file_actions_init(&actions);
        ::posix_spawn_file_actions_addopen(&actions, 1, (dir_ + "/host.out").c_str(), O_WRONLY | O_CREAT, 0600);
        ::posix_spawn_file_actions_adddup2(&actions, 1, 2);
        ::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
        ::posix_spawn_file_actions_destroy(&actions);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!fs::exists(dir_ + "/run/gateway.addr") && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        const std::string address = readFile(dir_ + "/run/gateway.addr");
        token_ = readFile(dir_ + "/run/gateway.token");
        port_ = address.empty() ? 0 : std::stoi(address.substr(address.rfind(':') + 1));
        // The component has registered once its path answers.
        while (std::chrono::steady_clock::now() < end && status("POST", "/Orbit/v1/ComponentA/item", "{}") != 200) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    ~RunningHost()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }
    RunningHost(const RunningHost&) = delete;
    RunningHost& operator=(const RunningHost&) = delete;

    int pid() const { return pid_; }
    // The folder of the host's IPC sockets and gateway files.
    std::string runtimeDir() const { return dir_ + "/run"; }
    int port() const { return port_; }
    httplib::Headers headers() const { return {{"Authorization", "Bearer " + token_}}; }
    std::string head(const std::string& requestLine, size_t bodyBytes) const
    {
        return requestLine + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + token_ +
               "\r\nContent-Length: " + std::to_string(bodyBytes) + "\r\n\r\n";
    }
    int status(const std::string& method, const std::string& path, const std::string& body = "") const
    {
        httplib::Client client("127.0.0.1", port_);
        client.set_read_timeout(60);
        const httplib::Result result = method == "GET" ? client.Get(path.c_str(), headers())
                                                       : client.Post(path.c_str(), headers(), body, "application/json");
        return result ? result->status : -1;
    }

private:
    std::string dir_;
    pid_t pid_ = -1;
    int port_ = 0;
    std::string token_;
};

}  // namespace benchhost
