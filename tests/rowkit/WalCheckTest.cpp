#include "rowkit/WalCheck.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "rowkit/SQLite3Conn.h"
#include "support/ScratchFolder.h"

namespace {

constexpr int kCommits = 20;
constexpr size_t kFrameHeader = 24;

// A log of kCommits committed inserts, copied while its connection still holds it (no checkpoint
// has moved it into the file).
std::string committedLog(const support::Folder& folder)
{
    const std::string path = folder("/logged");
    RowKit::CSQLite3Conn conn;
    conn.Open(path, true, "wal check key", RowKit::CSQLite3Conn::Sharing::Exclusive);
    conn.Execute("CREATE TABLE T (Name TEXT)");
    for (int i = 0; i < kCommits; ++i) {
        conn.Execute("INSERT INTO T (Name) VALUES (?)", {std::string(300, static_cast<char>('a' + i))});
    }
    return support::readFile(path + "-wal");
}

size_t pageSizeOf(const std::string& log)
{
    return (static_cast<size_t>(static_cast<unsigned char>(log[8])) << 24) |
           (static_cast<size_t>(static_cast<unsigned char>(log[9])) << 16) |
           (static_cast<size_t>(static_cast<unsigned char>(log[10])) << 8) |
           static_cast<size_t>(static_cast<unsigned char>(log[11]));
}

TEST(WalCheck, OnlyDamageWithCommittedWritesBeyondItCounts)
{
    const support::Folder folder;
    const std::string log = committedLog(folder);
    // A failed header's frames are read with the page size every file gets.
    ASSERT_EQ(pageSizeOf(log), RowKit::kWalPageSize);
    const size_t frame = kFrameHeader + pageSizeOf(log);
    ASSERT_GT(log.size(), 32 + 10 * frame);
    const auto flip = [](std::string& text, size_t at, size_t count) {
        for (size_t i = at; i < at + count && i < text.size(); ++i) {
            text[i] = static_cast<char>(text[i] ^ 0x5a);
        }
    };
    const auto zero = [](std::string& text, size_t count) { text.replace(0, count, count, '\0'); };
    struct Case {
        const char* name;
        std::function<void(std::string&)> change;
        bool damaged;
        uint64_t leastCommitted = 1;  // commit frames found beyond the damage, at least
    };
    const Case cases[] = {
        {"as written", [](std::string&) {}, false},
        {"torn at its end: the last frame cut", [&](std::string& l) { l.resize(l.size() - frame / 2); }, false},
        {"torn at its end: the last frame's page changed", [&](std::string& l) { flip(l, l.size() - 100, 50); }, false},
        {"a frame in the middle changed", [&](std::string& l) { flip(l, 32 + 3 * frame + 200, 4096); }, true},
        {"a frame header's salt changed", [&](std::string& l) { flip(l, 32 + 2 * frame + 8, 1); }, true},
        // The engine ignores a log whose header fails: every commit in it counts. The frames
        // give the salts; the inserts' commits lie past the first two frames.
        {"the header's salt bytes changed", [&](std::string& l) { flip(l, 16, 8); }, true, kCommits},
        {"the header's checksum bytes changed", [&](std::string& l) { flip(l, 24, 8); }, true, kCommits},
        {"the header's page size changed", [&](std::string& l) { flip(l, 8, 4); }, true, kCommits},
        {"the first 512 bytes zeroed", [&](std::string& l) { zero(l, 512); }, true, kCommits},
        // Three frames and a part of the fourth go with it.
        {"the first 4 KiB changed", [&](std::string& l) { flip(l, 0, 4096); }, true, kCommits - 4},
        {"a stale frame of an earlier log after the last commit",
         [&](std::string& l) {
             std::string stale = l.substr(32, frame);
             flip(stale, 8, 8);  // other salts
             l += stale;
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string changed = log;
        c.change(changed);
        const std::string path = folder("/changed-wal");
        support::writeFile(path, changed);
        const RowKit::WalCheck check = RowKit::CheckWal(path);
        EXPECT_EQ(check.damaged, c.damaged);
        if (c.damaged) {
            EXPECT_GE(check.committedBeyond, c.leastCommitted);
        }
    }
    EXPECT_FALSE(RowKit::CheckWal(folder("/no-such-wal")).damaged);
}

}  // namespace
