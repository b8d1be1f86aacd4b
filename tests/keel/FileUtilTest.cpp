#include "keel/FileUtil.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

namespace fs = std::filesystem;

TEST(FileUtil, GetCurExeDirIsTheProgramsFolderWhateverTheCurrentDirectory)
{
    const fs::path previous = fs::current_path();
    fs::current_path("/");
    const std::string dir = Keel::FileUtil::GetCurExeDir();
    fs::current_path(previous);

    ASSERT_FALSE(dir.empty());
    EXPECT_EQ(dir.front(), '/');
    EXPECT_EQ(dir.back(), '/');
    EXPECT_TRUE(fs::is_regular_file(dir + "test_keel")) << dir;
}

TEST(FileUtil, InitCurExeDirUtf8KeepsItsOwnCopyOnly)
{
    const std::string exeDir = Keel::FileUtil::GetCurExeDir();
    const std::string given = "/opt/访客/bin/../";
    Keel::FileUtil::InitCurExeDirUtf8(given);

    EXPECT_EQ(Keel::FileUtil::GetCurExeDirUtf8(), given);
    EXPECT_EQ(Keel::FileUtil::GetCurExeDir(), exeDir);
}
