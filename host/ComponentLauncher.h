#pragma once

#include <sys/types.h>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace frameworkhost {

// Starts component programs and watches them until they end. Each program runs in a process
// group of its own (so a terminal's Ctrl-C reaches only the host), with an argument list (never
// through a shell), a clean signal mask, stdin from /dev/null and no descriptor of the host but
// stdout and stderr. One thread per program waits for its end. Thread-safe.
class CComponentLauncher {
public:
    // Told, on the program's watching thread, that `program` (process pid) ended with the wait
    // status `status` (as waitpid gives it).
    using EndHandler = std::function<void(const std::string& program, pid_t pid, int status)>;

    explicit CComponentLauncher(EndHandler onEnd = nullptr) : onEnd_(std::move(onEnd)) {}
    ~CComponentLauncher();  // stop()

    // Starts `program` with the arguments `args` (argv[0] is `program`) and the environment
    // `env` ("NAME=value" texts). False (logged) when it cannot be started.
    bool launch(const std::string& program, const std::vector<std::string>& args, const std::vector<std::string>& env);

    // How many started programs are still running.
    size_t running() const;
    // Waits at most `timeoutMs` for every started program to end; true when none runs any more.
    bool waitAll(int timeoutMs);
    // Ends the started program of process `pid` as the host's stop does: waits at most `graceMs`
    // for it to end, then sends SIGTERM to its process group and SIGKILL `killAfterMs` later. Does
    // nothing for a process it did not start or that has ended; returns once it has ended.
    void endProcess(pid_t pid, int graceMs, int killAfterMs);
    // Sends `signal` to the process group of every program still running.
    void signalAll(int signal);
    // Kills what still runs (SIGKILL) and joins the watching threads.
    void stop();

private:
    struct Child {
        std::string program;
        pid_t pid = 0;
        bool ended = false;
        std::thread watcher;
    };
    void watch(Child* child);
    // Waits at most `timeoutMs` for the program of `pid` to end (or to be unknown); lock held.
    bool waitFor(std::unique_lock<std::mutex>& lock, pid_t pid, int timeoutMs);

    const EndHandler onEnd_;
    mutable std::mutex mutex_;
    std::condition_variable ended_;
    std::vector<std::unique_ptr<Child>> children_;
};

}  // namespace frameworkhost
