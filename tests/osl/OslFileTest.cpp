#include "osl/OslFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/ScratchFolder.h"

namespace fs = std::filesystem;

namespace {

class OslFileTest : public ::testing::Test {
protected:
    std::string path(const std::string& name) const { return dir_ + "/" + name; }

    static void write(const std::string& file, const std::string& content) { support::writeFile(file, content); }
    static std::string read(const std::string& file) { return support::readFile(file); }
    static unsigned mode(const std::string& file)
    {
        struct stat status {};
        return ::stat(file.c_str(), &status) == 0 ? (status.st_mode & 07777) : 0;
    }

    support::Folder folder_;
    const std::string dir_ = folder_.path();
};

TEST_F(OslFileTest, AccessFileTellsExistenceAndModes)
{
    write(path("readonly"), "x");
    ::chmod(path("readonly").c_str(), 0400);
    EXPECT_EQ(OSL_AccessFile(path("readonly").c_str(), 0), 0);
    EXPECT_EQ(OSL_AccessFile(path("readonly").c_str(), 4), 0);
    if (::geteuid() != 0) {  // root may write anything
        EXPECT_EQ(OSL_AccessFile(path("readonly").c_str(), 2), -1);
        EXPECT_EQ(OSL_GetSystemLastError(), EACCES);
    }
    EXPECT_EQ(OSL_AccessFile(dir_.c_str(), 6), 0);
    EXPECT_EQ(OSL_AccessFile(path("missing").c_str(), 0), -1);
    EXPECT_EQ(OSL_GetSystemLastError(), ENOENT);
}

TEST_F(OslFileTest, MakeDirCreatesOneOwnerOnlyLevel)
{
    EXPECT_EQ(OSL_MakeDir(path("new/").c_str()), 0);
    EXPECT_EQ(mode(path("new")), 0700u);
    EXPECT_EQ(OSL_MakeDir(path("new").c_str()), -1);
    EXPECT_EQ(OSL_GetSystemLastError(), EEXIST);
    EXPECT_EQ(OSL_MakeDir(path("absent/child").c_str()), -1);
    EXPECT_EQ(OSL_GetSystemLastError(), ENOENT);
}

TEST_F(OslFileTest, CopyFileReplacesOrRefusesAnExistingDestination)
{
    write(path("source"), "new content");
    ASSERT_EQ(OSL_CopyFile(path("source").c_str(), path("copy").c_str(), 0), 0);
    EXPECT_EQ(read(path("copy")), "new content");
    EXPECT_EQ(mode(path("copy")), 0600u);

    write(path("existing"), "old");
    EXPECT_EQ(OSL_CopyFile(path("source").c_str(), path("existing").c_str(), 1), -1);
    EXPECT_EQ(OSL_GetSystemLastError(), EEXIST);
    EXPECT_EQ(read(path("existing")), "old");
    EXPECT_EQ(OSL_CopyFile(path("source").c_str(), path("existing").c_str(), 0), 0);
    EXPECT_EQ(read(path("existing")), "new content");

    EXPECT_EQ(OSL_CopyFile(path("source").c_str(), path("source").c_str(), 0), 0) << "a copy onto itself";
    EXPECT_EQ(read(path("source")), "new content");

    EXPECT_EQ(OSL_CopyFile(path("missing").c_str(), path("other").c_str(), 0), -1);
    EXPECT_EQ(OSL_GetSystemLastError(), ENOENT);
    EXPECT_EQ(OSL_CopyFile(dir_.c_str(), path("other").c_str(), 0), -1) << "a folder is no file";
    EXPECT_EQ(OSL_CopyFile(path("source").c_str(), path("absent/other").c_str(), 0), -1);

    size_t entries = 0;
    for (const auto& entry : fs::directory_iterator(dir_)) {
        (void)entry;
        ++entries;
    }
    EXPECT_EQ(entries, 3u) << "no half-written copies left behind";
}

}  // namespace
