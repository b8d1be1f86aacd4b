#include "Communication/ExitWindow.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>

#include "JSONStruct/RegistrationRecords.h"
#include "courier/GetComponentIDComm.h"
#include "keel/Log.h"

namespace visitorserver {

namespace {

// The wake-up travels as one byte through a pipe: writing is async-signal-safe, a byte written
// before the wait stays in the pipe, and the waiting thread needs no helper thread.
const char kWakeup = 'W';
const char kSessionEnd = 'S';

// The pipe's write end for the signal handler, -1 until signals are installed.
std::atomic<int> signalWriteFd{-1};

extern "C" void onExitSignal(int)
{
    const int savedErrno = errno;
    const int fd = signalWriteFd.load();
    if (fd >= 0) {
        const char byte = kSessionEnd;
        [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
    }
    errno = savedErrno;
}

// The process's latch. Its pipe stays open until the process ends, since a signal may still
// arrive while static objects are destroyed.
class ExitLatch {
public:
    static ExitLatch& instance()
    {
        static ExitLatch latch;
        return latch;
    }

    bool usable() const { return readFd_ >= 0; }

    void post(char reason)
    {
        if (writeFd_ >= 0) {
            // A full pipe already holds wake-ups enough.
            [[maybe_unused]] const ssize_t written = ::write(writeFd_, &reason, 1);
        }
    }

    // Blocks until a byte arrives; returns the first and drops every other one pending.
    char wait()
    {
        char first = 0;
        while (first == 0) {
            pollfd ready{readFd_, POLLIN, 0};
            if (::poll(&ready, 1, -1) < 0 && errno != EINTR) {
                return kWakeup;
            }
            char bytes[64];
            ssize_t got = ::read(readFd_, bytes, sizeof bytes);
            if (got > 0) {
                first = bytes[0];
            } else if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
                return kWakeup;
            }
        }
        char bytes[64];
        while (::read(readFd_, bytes, sizeof bytes) > 0) {
        }
        return first;
    }

    void installSignals()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (signalsInstalled_ || writeFd_ < 0) {
            return;
        }
        struct sigaction action {};
        action.sa_handler = onExitSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        signalWriteFd.store(writeFd_);
        ::sigaction(SIGTERM, &action, nullptr);
        ::sigaction(SIGINT, &action, nullptr);
        signalsInstalled_ = true;
    }

    std::atomic<int> waitingThread{0};  // the waiting thread's id, 0 before the first wait

private:
    ExitLatch()
    {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
            readFd_ = fds[0];
            writeFd_ = fds[1];
        }
    }

    int readFd_ = -1;
    int writeFd_ = -1;
    std::mutex mutex_;
    bool signalsInstalled_ = false;  // guarded by mutex_
};

// Tells the framework that the user's session ends: the "pc logoff" component query. Its answer
// is not used.
void sendLogoffQuery()
{
    protocol::QueryComponentCondition condition;
    condition.method = "pc logoff";
    protocol::ComponentIDListData components;
    courier::CGetComponentIDComm::request(components, condition);
}

}  // namespace

void waitExit()
{
    ExitLatch& latch = ExitLatch::instance();
    latch.waitingThread.store(static_cast<int>(::syscall(SYS_gettid)));
    // The handlers are in place before the wait is announced, so a signal sent by whoever saw
    // "waitExit begin" always reaches the latch.
    latch.installSignals();
    LOG_INFO("waitExit begin");
    if (!latch.usable()) {
        LOG_INFO("Could not create the exit latch.");
        LOG_INFO("waitExit end");
        return;
    }
    if (latch.wait() == kSessionEnd) {
        LOG_INFO("WindowProc WM_QUERYENDSESSION.");
        sendLogoffQuery();
        LOG_INFO("WindowProc WM_ENDSESSION.");
    } else {
        LOG_INFO("WindowProc WM_USER+1");
    }
    LOG_INFO("WindowProc WM_CLOSE WM_DESTROY.");
    LOG_INFO("waitExit end");
}

void wakeupExit()
{
    LOG_INFO("wakeupExit begin");
    ExitLatch& latch = ExitLatch::instance();
    latch.post(kWakeup);
    LOG_INFO("wakeupExit end id:%d", latch.waitingThread.load());
}

void installExitSignals()
{
    ExitLatch::instance().installSignals();
}

}  // namespace visitorserver
