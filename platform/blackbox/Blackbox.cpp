#include "blackbox/Blackbox.h"

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};
constexpr size_t kSignalCount = sizeof kSignals / sizeof kSignals[0];
constexpr int kDefaultMaxCount = 10;
constexpr int kMaxFrames = 64;
constexpr int kOtherThreadWaitSeconds = 10;
constexpr size_t kHandlerStackBytes = 64 * 1024;  // the handler's needs (backtrace, two buffers) with room
const char kNotePrefix[] = "crash-";
const char kNoteSuffix[] = ".txt";

// Everything the handler reads is prepared here by the set-up calls; the handler itself only
// reads the atomics and the two fixed buffers.
struct sigaction g_previous[kSignalCount];
bool g_installed = false;
std::atomic<int> g_dirFd{-1};
std::atomic<int> g_dumpType{0};
int g_maxCount = kDefaultMaxCount;
std::string g_dumpPath;
char g_program[512] = "";
// The note that goes once the next one is written ("" for none): keeps the folder at its count.
char g_removeAfterNote[256] = "";
std::atomic<pid_t> g_handlingThread{0};

// ---- Async-signal-safe writing ----------------------------------------------------------------

// A fixed buffer that collects text and is written out whole with write(2).
class NoteText {
public:
    NoteText& text(const char* s)
    {
        for (; *s != '\0' && used_ < sizeof buffer_; ++s) {
            buffer_[used_++] = *s;
        }
        return *this;
    }
    NoteText& number(unsigned long long value, unsigned base = 10)
    {
        char digits[32];
        size_t count = 0;
        do {
            digits[count++] = "0123456789abcdef"[value % base];
            value /= base;
        } while (value != 0 && count < sizeof digits);
        while (count > 0 && used_ < sizeof buffer_) {
            buffer_[used_++] = digits[--count];
        }
        return *this;
    }
    NoteText& signedNumber(long long value)
    {
        if (value < 0) {
            text("-");
            return number(0ULL - static_cast<unsigned long long>(value));
        }
        return number(static_cast<unsigned long long>(value));
    }
    const char* terminated()
    {
        buffer_[used_ < sizeof buffer_ ? used_ : sizeof buffer_ - 1] = '\0';
        return buffer_;
    }
    void writeTo(int fd) const
    {
        size_t done = 0;
        while (done < used_) {
            const ssize_t n = ::write(fd, buffer_ + done, used_ - done);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                return;
            }
            done += static_cast<size_t>(n);
        }
    }

private:
    char buffer_[1024];
    size_t used_ = 0;
};

const char* signalName(int sig)
{
    switch (sig) {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGABRT:
        return "SIGABRT";
    case SIGBUS:
        return "SIGBUS";
    case SIGFPE:
        return "SIGFPE";
    case SIGILL:
        return "SIGILL";
    default:
        return "signal";
    }
}

void endByDefaultAction(int sig)
{
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(sig, &action, nullptr);
    // Blocked while the handler runs: delivered, with its default action, as the handler returns.
    ::raise(sig);
}

bool sameText(const char* a, const char* b)
{
    for (; *a != '\0' && *a == *b; ++a, ++b) {
    }
    return *a == *b;
}

void writeNote(int sig, const siginfo_t* info, pid_t thread)
{
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const pid_t process = ::getpid();

    int fd = -1;
    const int dir = g_dirFd.load();
    NoteText name;
    if (dir >= 0) {
        name.text(kNotePrefix).number(static_cast<unsigned long long>(now.tv_sec)).text("-");
        name.number(static_cast<unsigned long long>(process)).text(kNoteSuffix);
        fd = ::openat(dir, name.terminated(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    }
    const bool toFile = fd >= 0;
    if (!toFile) {
        fd = STDERR_FILENO;
    }

    NoteText head;
    head.text("Crash note\nprogram: ").text(g_program).text("\nsignal: ").signedNumber(sig).text(" (");
    head.text(signalName(sig)).text(")\n");
    if (info != nullptr && info->si_code > 0) {
        // Raised by the processor: the address of the fault.
        head.text("fault address: 0x").number(reinterpret_cast<uintptr_t>(info->si_addr), 16).text("\n");
    } else if (info != nullptr) {
        head.text("sent by process: ").number(static_cast<unsigned long long>(info->si_pid)).text("\n");
    }
    head.text("process: ").number(static_cast<unsigned long long>(process));
    head.text("\nthread: ").number(static_cast<unsigned long long>(thread));
    head.text("\ntime: ").number(static_cast<unsigned long long>(now.tv_sec)).text(" (seconds since 1970, UTC)");
    head.text("\ndump type: ").signedNumber(g_dumpType.load()).text("\nbacktrace:\n");
    head.writeTo(fd);

    void* frames[kMaxFrames];
    const int count = ::backtrace(frames, kMaxFrames);
    ::backtrace_symbols_fd(frames, count, fd);

    if (toFile) {
        ::fsync(fd);
        ::close(fd);
        if (g_removeAfterNote[0] != '\0' && !sameText(g_removeAfterNote, name.terminated())) {
            ::unlinkat(dir, g_removeAfterNote, 0);
        }
    }
}

void onCrash(int sig, siginfo_t* info, void*)
{
    const int savedErrno = errno;
    const pid_t self = static_cast<pid_t>(::syscall(SYS_gettid));
    pid_t expected = 0;
    if (!g_handlingThread.compare_exchange_strong(expected, self)) {
        if (expected != self) {
            // Another thread is writing its note and will end the process; give it time.
            timespec pause{kOtherThreadWaitSeconds, 0};
            while (::nanosleep(&pause, &pause) != 0 && errno == EINTR) {
            }
        }
        endByDefaultAction(sig);
        errno = savedErrno;
        return;
    }
    writeNote(sig, info, self);
    endByDefaultAction(sig);
    errno = savedErrno;
}

// ---- Set-up (ordinary code) -------------------------------------------------------------------

bool isNoteName(const std::string& name)
{
    const size_t prefix = sizeof kNotePrefix - 1;
    const size_t suffix = sizeof kNoteSuffix - 1;
    return name.size() > prefix + suffix && name.compare(0, prefix, kNotePrefix) == 0 &&
           name.compare(name.size() - suffix, suffix, kNoteSuffix) == 0;
}

// The notes in the dump folder, oldest first.
std::vector<fs::path> notesOldestFirst(const std::string& folder)
{
    struct Note {
        fs::file_time_type time;
        fs::path path;
    };
    std::vector<Note> notes;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::error_code statError;
        if (isNoteName(it->path().filename().string()) && it->is_regular_file(statError)) {
            notes.push_back({it->last_write_time(statError), it->path()});
        }
    }
    std::sort(notes.begin(), notes.end(), [](const Note& a, const Note& b) {
        return a.time != b.time ? a.time < b.time : a.path < b.path;
    });
    std::vector<fs::path> paths;
    for (const Note& note : notes) {
        paths.push_back(note.path);
    }
    return paths;
}

// Removes the oldest notes beyond the count and picks the one that goes after the next note.
void keepNewestNotes()
{
    g_removeAfterNote[0] = '\0';
    if (g_dumpPath.empty()) {
        return;
    }
    std::vector<fs::path> notes = notesOldestFirst(g_dumpPath);
    const size_t keep = static_cast<size_t>(g_maxCount);
    size_t first = 0;
    for (; notes.size() - first > keep; ++first) {
        std::error_code ignored;
        fs::remove(notes[first], ignored);
    }
    if (notes.size() - first == keep) {
        const std::string name = notes[first].filename().string();
        if (name.size() < sizeof g_removeAfterNote) {
            std::memcpy(g_removeAfterNote, name.c_str(), name.size() + 1);
        }
    }
}

void readProgramName()
{
    const ssize_t n = ::readlink("/proc/self/exe", g_program, sizeof g_program - 1);
    g_program[n > 0 ? n : 0] = '\0';
}

// The handler's own stack for one thread, so that a stack overflow there still writes its note.
// Unused and unmapped when the thread ends.
class HandlerStack {
public:
    ~HandlerStack()
    {
        if (base_ == nullptr) {
            return;
        }
        stack_t current{};
        if (::sigaltstack(nullptr, &current) == 0 && current.ss_sp == start_) {
            stack_t off{};
            off.ss_flags = SS_DISABLE;
            ::sigaltstack(&off, nullptr);
        }
        ::munmap(base_, bytes_);
    }

    // Gives the calling thread this stack unless it has one already (its own, or a sanitizer's).
    void use()
    {
        stack_t current{};
        if (base_ != nullptr || (::sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE) == 0)) {
            return;
        }
        const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
        const size_t size = (std::max<size_t>(kHandlerStackBytes, SIGSTKSZ) + page - 1) / page * page;
        void* base =
            ::mmap(nullptr, size + page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
        if (base == MAP_FAILED) {
            return;
        }
        ::mprotect(base, page, PROT_NONE);  // a guard below: overrunning it ends the process
        stack_t stack{};
        stack.ss_sp = static_cast<char*>(base) + page;
        stack.ss_size = size;
        if (::sigaltstack(&stack, nullptr) != 0) {
            ::munmap(base, size + page);
            return;
        }
        base_ = base;
        bytes_ = size + page;
        start_ = stack.ss_sp;
    }

private:
    void* base_ = nullptr;
    size_t bytes_ = 0;
    void* start_ = nullptr;  // the low end of the usable stack, as sigaltstack reports it
};

thread_local HandlerStack t_handlerStack;

void restorePrevious(size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        ::sigaction(kSignals[i], &g_previous[i], nullptr);
    }
}

}  // namespace

bool Blackbox_Init()
{
    if (g_installed) {
        return true;
    }
    readProgramName();
    // The first backtrace loads the unwinder, which allocates: done now, not inside the handler.
    void* warmUp[2];
    ::backtrace(warmUp, 2);
    // Without a stack of its own the handler cannot run after a stack overflow. Only this thread
    // gets one: the alternate stack is a per-thread setting.
    t_handlerStack.use();

    struct sigaction action {};
    action.sa_sigaction = &onCrash;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < kSignalCount; ++i) {
        if (::sigaction(kSignals[i], &action, &g_previous[i]) != 0) {
            restorePrevious(i);
            return false;
        }
    }
    g_handlingThread = 0;
    g_installed = true;
    return true;
}

void Blackbox_Release()
{
    if (g_installed) {
        restorePrevious(kSignalCount);
        g_installed = false;
    }
    const int fd = g_dirFd.exchange(-1);
    if (fd >= 0) {
        ::close(fd);
    }
    g_dumpPath.clear();
    g_removeAfterNote[0] = '\0';
}

bool Blackbox_SetDumpPath(const char* path)
{
    if (path == nullptr || path[0] != '/') {
        return false;
    }
    const int fd = ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    g_removeAfterNote[0] = '\0';
    const int old = g_dirFd.exchange(fd);
    if (old >= 0) {
        ::close(old);
    }
    g_dumpPath = path;
    keepNewestNotes();
    return true;
}

bool Blackbox_SetDumpType(int type)
{
    g_dumpType = type;
    return true;
}

bool Blackbox_SetDumpMaxCount(int count)
{
    if (count < 1) {
        return false;
    }
    g_maxCount = count;
    keepNewestNotes();
    return true;
}
