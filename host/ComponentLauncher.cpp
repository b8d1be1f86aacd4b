#include "host/ComponentLauncher.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "keel/Log.h"

namespace frameworkhost {
namespace {

// A NULL-terminated array of C strings over `texts`, which must outlive it.
std::vector<char*> cStrings(const std::vector<std::string>& texts)
{
    std::vector<char*> pointers;
    for (const std::string& text : texts) {
        pointers.push_back(const_cast<char*>(text.c_str()));
    }
    pointers.push_back(nullptr);
    return pointers;
}

// The spawn attributes and file actions of a component: own process group, signals as on a
// fresh start, stdin from /dev/null, every descriptor above stderr closed.
class SpawnSetup {
public:
    SpawnSetup()
    {
        ok_ = ::posix_spawnattr_init(&attr_) == 0;
        ok_ = ::posix_spawn_file_actions_init(&actions_) == 0 && ok_;
        sigset_t none;
        sigset_t all;
        ::sigemptyset(&none);
        ::sigfillset(&all);
        ok_ = ok_ && ::posix_spawnattr_setflags(
                         &attr_, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF) == 0;
        ok_ = ok_ && ::posix_spawnattr_setpgroup(&attr_, 0) == 0;
        ok_ = ok_ && ::posix_spawnattr_setsigmask(&attr_, &none) == 0;
        ok_ = ok_ && ::posix_spawnattr_setsigdefault(&attr_, &all) == 0;
        ok_ = ok_ && ::posix_spawn_file_actions_addopen(&actions_, STDIN_FILENO, "/dev/null", O_RDONLY, 0) == 0;
        ok_ = ok_ && ::posix_spawn_file_actions_addclosefrom_np(&actions_, STDERR_FILENO + 1) == 0;
    }
    ~SpawnSetup()
    {
        ::posix_spawn_file_actions_destroy(&actions_);
        ::posix_spawnattr_destroy(&attr_);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    bool ok() const { return ok_; }
    const posix_spawnattr_t* attr() const { return &attr_; }
    const posix_spawn_file_actions_t* actions() const { return &actions_; }

private:
    bool ok_ = false;
    posix_spawnattr_t attr_;
    posix_spawn_file_actions_t actions_;
};

}  // namespace

CComponentLauncher::~CComponentLauncher()
{
    stop();
}

bool CComponentLauncher::launch(const std::string& program, const std::vector<std::string>& args,
                                const std::vector<std::string>& env)
{
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> argvPointers = cStrings(argv);
    std::vector<char*> envPointers = cStrings(env);
    SpawnSetup setup;
    if (!setup.ok()) {
        LOG_ERROR("Component [%s] cannot be started: the start settings failed.", program.c_str());
        return false;
    }
    auto child = std::make_unique<Child>();
    child->program = program;
    std::lock_guard<std::mutex> lock(mutex_);
    const int error = ::posix_spawn(&child->pid, program.c_str(), setup.actions(), setup.attr(), argvPointers.data(),
                                    envPointers.data());
    if (error != 0) {
        LOG_ERROR("Component [%s] cannot be started: %s.", program.c_str(), std::strerror(error));
        return false;
    }
    LOG_INFO("Component [%s] started as process %d.", program.c_str(), static_cast<int>(child->pid));
    Child* started = child.get();
    child->watcher = std::thread(&CComponentLauncher::watch, this, started);
    children_.push_back(std::move(child));
    return true;
}

void CComponentLauncher::watch(Child* child)
{
    // Wait without reaping first: until the child is marked ended below, its pid (and so its
    // process group) cannot be taken by another process, so signalAll never hits a stranger.
    siginfo_t info{};
    while (::waitid(P_PID, static_cast<id_t>(child->pid), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        child->ended = true;
    }
    int status = 0;
    while (::waitpid(child->pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFSIGNALED(status)) {
        LOG_INFO("Component [%s] (process %d) ended by signal %d.", child->program.c_str(),
                 static_cast<int>(child->pid), WTERMSIG(status));
    } else {
        LOG_INFO("Component [%s] (process %d) ended with status %d.", child->program.c_str(),
                 static_cast<int>(child->pid), WEXITSTATUS(status));
    }
    if (onEnd_) {
        onEnd_(child->program, child->pid, status);
    }
    ended_.notify_all();
}

size_t CComponentLauncher::running() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    size_t count = 0;
    for (const auto& child : children_) {
        count += child->ended ? 0 : 1;
    }
    return count;
}

bool CComponentLauncher::waitAll(int timeoutMs)
{
    std::unique_lock<std::mutex> lock(mutex_);
    return ended_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] {
        for (const auto& child : children_) {
            if (!child->ended) {
                return false;
            }
        }
        return true;
    });
}

bool CComponentLauncher::waitFor(std::unique_lock<std::mutex>& lock, pid_t pid, int timeoutMs)
{
    return ended_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this, pid] {
        for (const auto& child : children_) {
            if (child->pid == pid && !child->ended) {
                return false;
            }
        }
        return true;
    });
}

void CComponentLauncher::endProcess(pid_t pid, int graceMs, int killAfterMs)
{
    std::unique_lock<std::mutex> lock(mutex_);
    for (const int signal : {SIGTERM, SIGKILL}) {
        if (waitFor(lock, pid, signal == SIGTERM ? graceMs : killAfterMs)) {
            return;
        }
        // Still running and not reaped: the process group is still this program's.
        LOG_INFO("Component process %d is sent signal %d.", static_cast<int>(pid), signal);
        ::kill(-pid, signal);
    }
    waitFor(lock, pid, killAfterMs);
}

void CComponentLauncher::signalAll(int signal)
{
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& child : children_) {
        if (!child->ended) {
            LOG_INFO("Component [%s] (process %d) is sent signal %d.", child->program.c_str(),
                     static_cast<int>(child->pid), signal);
            ::kill(-child->pid, signal);
        }
    }
}

void CComponentLauncher::stop()
{
    signalAll(SIGKILL);
    std::vector<std::unique_ptr<Child>> children;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        children.swap(children_);
    }
    for (auto& child : children) {
        child->watcher.join();
    }
}

}  // namespace frameworkhost
