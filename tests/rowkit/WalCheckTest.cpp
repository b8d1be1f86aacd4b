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
    const size_t frame = kFrameHeader + pageSizeOf(log);
    ASSERT_GT(log.size(), 32 + 10 * frame);
    const auto flip = [](std::string& text, size_t at, size_t count) {
        for (size_t i = at; i < at + count && i < text.size(); ++i) {
            text[i] = static_cast<char>(text[i] ^ 0x5a);
        }
    };
    struct Case {
        const char* name;
        std::function<void(std::string&)> change;
        bool damaged;
    };
    const Case cases[] = {
        {"as written", [](std::string&) {}, false},
        {"torn at its end: the last frame cut", [&](std::string& l) { l.resize(l.size() - frame / 2); }, false},
        {"torn at its end: the last frame's page changed", [&](std::string& l) { flip(l, l.size() - 100, 50); }, false},
        {"a frame in the middle changed", [&](std::string& l) { flip(l, 32 + 3 * frame + 200, 4096); }, true},
        {"a frame header's salt changed", [&](std::string& l) { flip(l, 32 + 2 * frame + 8, 1); }, true},
        {"the log's header changed", [&](std::string& l) { flip(l, 24, 4); }, true},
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
            EXPECT_GT(check.committedBeyond, 0u);
        }
    }
    EXPECT_FALSE(RowKit::CheckWal(folder("/no-such-wal")).damaged);
}

}  // namespace
