#include "blackbox/Blackbox.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/ScratchFolder.h"

namespace fs = std::filesystem;

namespace {

struct Setup {
    std::string folder;  // "" for none
    int maxCount = 10;
    bool releaseBeforeCrash = false;  // with a SIGSEGV handler of the child's own installed first
};

constexpr int kOwnHandlerExit = 42;

// Sets the crash handler up in a child process, crashes it with `crash` and returns the child's
// wait status. Exit status 100 means the set-up failed, 101 that the child did not crash.
int crashInChild(const Setup& setup, const std::function<void()>& crash)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        const rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        if (setup.releaseBeforeCrash) {
            ::signal(SIGSEGV, [](int) { ::_exit(kOwnHandlerExit); });
        }
        bool ready = Blackbox_Init() && Blackbox_SetDumpType(39783) && Blackbox_SetDumpMaxCount(setup.maxCount);
        if (!setup.folder.empty()) {
            ready = ready && Blackbox_SetDumpPath(setup.folder.c_str());
        }
        if (!ready) {
            ::_exit(100);
        }
        if (setup.releaseBeforeCrash) {
            Blackbox_Release();
        }
        crash();
        ::_exit(101);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
}

std::vector<fs::path> notesIn(const std::string& folder)
{
    std::vector<fs::path> notes;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().filename().string().rfind("crash-", 0) == 0) {
            notes.push_back(entry.path());
        }
    }
    return notes;
}

void writeToReadOnlyPage()
{
    void* page = ::mmap(nullptr, 4096, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    *static_cast<volatile char*>(page) = 1;
}

// Calls itself until the stack runs out: the 1 of the first frame is copied into every frame.
[[gnu::noinline]] int recurse(const volatile char* previous)
{
    volatile char frame[256];
    frame[0] = previous[0];
    if (frame[0] == 0) {
        return 0;
    }
    return recurse(frame) + frame[0];
}

// A stack overflow of the thread that set the handler up; a small stack limit makes it quick.
void overflowTheStack()
{
    rlimit stack{};
    ::getrlimit(RLIMIT_STACK, &stack);
    stack.rlim_cur = 1024 * 1024;
    ::setrlimit(RLIMIT_STACK, &stack);
    const volatile char first = 1;
    recurse(&first);
}

TEST(BlackboxTest, CrashWritesANoteWithABacktraceAndEndsByTheSameSignal)
{
    struct Case {
        const char* name;
        int signal;
        const char* signalLine;
        std::function<void()> crash;
    };
    const std::vector<Case> cases = {
        {"write to a read-only page", SIGSEGV, "signal: 11 (SIGSEGV)", writeToReadOnlyPage},
        {"abort", SIGABRT, "signal: 6 (SIGABRT)", [] { std::abort(); }},
        {"trap instruction", SIGILL, "signal: 4 (SIGILL)", [] { __builtin_trap(); }},
        {"bus error", SIGBUS, "signal: 7 (SIGBUS)", [] { ::raise(SIGBUS); }},
        {"arithmetic fault", SIGFPE, "signal: 8 (SIGFPE)", [] { ::raise(SIGFPE); }},
        {"stack overflow", SIGSEGV, "signal: 11 (SIGSEGV)", overflowTheStack},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        support::Folder dumps;
        const int status = crashInChild({dumps(), 1, false}, c.crash);
        ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
        EXPECT_EQ(WTERMSIG(status), c.signal);

        const std::vector<fs::path> notes = notesIn(dumps());
        ASSERT_EQ(notes.size(), 1u);
        EXPECT_EQ(support::permissions(notes[0].string()), 0600u);
        const std::string note = support::readFile(notes[0].string());
        EXPECT_NE(note.find(c.signalLine), std::string::npos) << note;
        EXPECT_NE(note.find("dump type: 39783\n"), std::string::npos) << note;
        const size_t backtrace = note.find("backtrace:\n");
        ASSERT_NE(backtrace, std::string::npos) << note;
        // Frames of the test program itself, as "<program>(<symbol>+<offset>)[<address>]".
        EXPECT_NE(note.find("test_blackbox(", backtrace), std::string::npos) << note;
        EXPECT_NE(note.find(")[0x", backtrace), std::string::npos) << note;
    }
}

TEST(BlackboxTest, DumpFolderKeepsTheNewestNotesUpToTheCount)
{
    support::Folder dumps;
    const auto now = fs::file_time_type::clock::now();
    const std::vector<std::string> old = {"crash-100-1.txt", "crash-200-2.txt", "crash-300-3.txt"};
    for (size_t i = 0; i < old.size(); ++i) {
        support::writeFile(dumps("/" + old[i]), "old note\n");
        fs::last_write_time(dumps("/" + old[i]), now - std::chrono::hours(10 - i));
    }
    support::writeFile(dumps("/notes.txt"), "not a crash note\n");

    const int status = crashInChild({dumps(), 2, false}, [] { std::abort(); });
    ASSERT_TRUE(WIFSIGNALED(status));

    // Set-up left the two newest; the new note then replaced the older of them.
    const std::vector<fs::path> notes = notesIn(dumps());
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_TRUE(fs::exists(dumps("/crash-300-3.txt")));
    for (const fs::path& note : notes) {
        if (note.filename() != "crash-300-3.txt") {
            EXPECT_NE(support::readFile(note.string()).find("signal: 6 (SIGABRT)"), std::string::npos);
        }
    }
    EXPECT_TRUE(fs::exists(dumps("/notes.txt")));
}

TEST(BlackboxTest, ReleasePutsTheFormerHandlingBack)
{
    support::Folder dumps;
    const int status = crashInChild({dumps(), 1, true}, [] { ::raise(SIGSEGV); });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), kOwnHandlerExit);
    EXPECT_TRUE(notesIn(dumps()).empty());
}

TEST(BlackboxTest, SetupRefusesWhatItCannotUse)
{
    support::Folder dumps;
    support::writeFile(dumps("/file"), "x");
    for (const char* path : {static_cast<const char*>(nullptr), "relative/dumps", "/no/such/folder", ""}) {
        EXPECT_FALSE(Blackbox_SetDumpPath(path)) << (path != nullptr ? path : "null");
    }
    EXPECT_FALSE(Blackbox_SetDumpPath(dumps("/file").c_str()));
    EXPECT_FALSE(Blackbox_SetDumpMaxCount(0));
    EXPECT_FALSE(Blackbox_SetDumpMaxCount(-1));
    EXPECT_TRUE(Blackbox_SetDumpPath(dumps().c_str()));
    Blackbox_Release();
}

}  // namespace
