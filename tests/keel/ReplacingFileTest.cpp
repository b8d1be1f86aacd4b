// A file that takes the place of the asked one only once whole: what is left of an earlier file
// and of the temporary one after each way a write can end.
#include "keel/ReplacingFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/ScratchFolder.h"

namespace {

namespace fs = std::filesystem;
using Outcome = Keel::CReplacingFile::Outcome;

// The names in a folder, sorted.
std::vector<std::string> namesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// An earlier file "backup" (mode 0640) is written over, and the write ends one way or another:
// only a whole one replaces it, keeping its permissions, and no temporary file is left.
TEST(ReplacingFile, OnlyAWholeFileTakesTheEarlierOnesPlace)
{
    struct Case {
        const char* name;
        std::function<Outcome(Keel::CReplacingFile&)> end;
        Outcome outcome;
        const char* content;
    } cases[] = {
        {"whole", [](Keel::CReplacingFile& file) { return file.finish(true); }, Outcome::Replaced, "new text"},
        {"the writer's own write failed",
         [](Keel::CReplacingFile& file) { return file.finish(false); }, Outcome::NotWritten, "earlier text"},
        {"the writer's own write found no room",
         [](Keel::CReplacingFile& file) { return file.finish(false, true); }, Outcome::NoRoom, "earlier text"},
        {"given up", [](Keel::CReplacingFile&) { return Outcome::NotWritten; }, Outcome::NotWritten, "earlier text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        support::Folder folder;
        const std::string path = folder("/backup");
        support::writeFile(path, "earlier text");
        ::chmod(path.c_str(), 0640);
        {
            Keel::CReplacingFile file(path);
            ASSERT_TRUE(file.create());
            EXPECT_EQ(fs::path(file.temporaryPath()).parent_path(), fs::path(path).parent_path());
            ASSERT_TRUE(file.write("new "));
            ASSERT_TRUE(file.write("text"));
            EXPECT_EQ(support::readFile(path), "earlier text") << "replaced before the end";
            EXPECT_EQ(c.end(file), c.outcome);
        }
        EXPECT_EQ(support::readFile(path), c.content);
        EXPECT_EQ(support::permissions(path), 0640u);
        EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"backup"});
    }
}

// A new file gets the permissions any new file gets; a symbolic link keeps pointing to the file,
// which is the one replaced.
TEST(ReplacingFile, ANewFileIsMadeAndALinksFileIsReplaced)
{
    support::Folder folder;
    const mode_t mask = ::umask(022);
    {
        Keel::CReplacingFile file(folder("/new"));
        ASSERT_TRUE(file.create());
        ASSERT_TRUE(file.write("new"));
        EXPECT_EQ(file.finish(true), Outcome::Replaced);
    }
    ::umask(mask);
    EXPECT_EQ(support::readFile(folder("/new")), "new");
    EXPECT_EQ(support::permissions(folder("/new")), 0644u);

    fs::create_directories(folder("/kept"));
    support::writeFile(folder("/kept/target"), "earlier");
    fs::create_symlink("kept/target", folder("/link"));
    {
        Keel::CReplacingFile file(folder("/link"));
        ASSERT_TRUE(file.create());
        ASSERT_TRUE(file.write("through the link"));
        EXPECT_EQ(file.finish(true), Outcome::Replaced);
    }
    EXPECT_TRUE(fs::is_symlink(folder("/link")));
    EXPECT_EQ(support::readFile(folder("/kept/target")), "through the link");
    EXPECT_EQ(namesIn(folder("/kept")), std::vector<std::string>{"target"});
}

// A folder, a device or a missing folder is never written over: nothing is made.
TEST(ReplacingFile, WhatIsNoPlainFileIsNotReplaced)
{
    support::Folder folder;
    fs::create_directories(folder("/a folder"));
    for (const std::string& path : {folder("/a folder"), std::string("/dev/null"), folder("/missing/backup")}) {
        SCOPED_TRACE(path);
        Keel::CReplacingFile file(path);
        EXPECT_FALSE(file.create());
        EXPECT_FALSE(file.write("x"));
        EXPECT_EQ(file.finish(true), Outcome::NotWritten);
    }
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"a folder"});
    EXPECT_TRUE(fs::is_empty(folder("/a folder")));
}

// A disk too small for the file: the write fails for want of room, the earlier file stays whole
// and the room taken is given back.
TEST(ReplacingFile, AFullDiskLeavesTheEarlierFileAndSaysSo)
{
    support::SmallDisk disk(64 * 1024);
    if (!disk.mounted()) {
        GTEST_SKIP() << "no small disk can be mounted here (needs the privilege to mount a tmpfs)";
    }
    const std::string path = disk("/backup");
    support::writeFile(path, "earlier text");
    const unsigned long long free = disk.freeBytes();
    Keel::CReplacingFile file(path);
    ASSERT_TRUE(file.create());
    const std::string block(4096, 'x');
    bool written = true;
    for (int i = 0; i < 64 && written; ++i) {
        written = file.write(block);
    }
    EXPECT_FALSE(written);
    EXPECT_EQ(file.finish(true), Outcome::NoRoom);
    EXPECT_EQ(support::readFile(path), "earlier text");
    EXPECT_EQ(namesIn(disk()), std::vector<std::string>{"backup"});
    EXPECT_EQ(disk.freeBytes(), free);
}

}  // namespace
