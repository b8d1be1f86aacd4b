#include "support/ScratchFolder.h"

#include <ctime>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

namespace support {

Folder::Folder()
{
    char pattern[] = "/tmp/vs-test-XXXXXX";
    if (::mkdtemp(pattern) != nullptr) {
        path_ = pattern;
    }
    EXPECT_FALSE(path_.empty()) << "no folder under /tmp";
}

Folder::~Folder()
{
    if (!path_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
}

Env::Env(const char* name, const std::optional<std::string>& value) : name_(name)
{
    if (const char* old = ::getenv(name)) {
        saved_ = old;
    }
    put(value);
}

Env::~Env()
{
    put(saved_);
}

void Env::put(const std::optional<std::string>& value)
{
    if (value) {
        ::setenv(name_, value->c_str(), 1);
    } else {
        ::unsetenv(name_);
    }
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writeFile(const std::string& path, const std::string& content)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

unsigned permissions(const std::string& path)
{
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    return error ? 0u : static_cast<unsigned>(status.permissions()) & 0777u;
}

SmallDisk::SmallDisk(unsigned long long bytes)
{
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
    mounted_ = !folder_.path().empty() &&
               ::mount("tmpfs", folder_.path().c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
}

SmallDisk::~SmallDisk()
{
    if (mounted_) {
        ::umount2(folder_.path().c_str(), MNT_DETACH);
    }
}

void SmallDisk::fill(unsigned long long leave)
{
    const unsigned long long free = freeBytes();
    const int fd = ::open(folder_("/filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0) << "no filler on the small disk";
    if (free > leave) {
        EXPECT_EQ(::posix_fallocate(fd, 0, static_cast<off_t>(free - leave)), 0);
    }
    ::close(fd);
}

void SmallDisk::makeRoom()
{
    std::error_code ignored;
    std::filesystem::remove(folder_("/filler"), ignored);
}

unsigned long long SmallDisk::freeBytes() const
{
    struct statvfs disk {};
    return ::statvfs(folder_.path().c_str(), &disk) == 0
               ? static_cast<unsigned long long>(disk.f_bavail) * static_cast<unsigned long long>(disk.f_frsize)
               : 0;
}

std::vector<std::string> openFilesUnder(const std::string& folder)
{
    std::vector<std::string> open;
    std::error_code error;
    for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd", error)) {
        std::error_code unreadable;
        const std::string target = std::filesystem::read_symlink(fd.path(), unreadable).string();
        if (!unreadable && target.compare(0, folder.size() + 1, folder + "/") == 0) {
            open.push_back(target);
        }
    }
    return open;
}

TimeZone::TimeZone(const char* rule)
{
    if (const char* old = ::getenv("TZ")) {
        saved_ = old;
    }
    ::setenv("TZ", rule, 1);
    ::tzset();
}

TimeZone::~TimeZone()
{
    if (saved_) {
        ::setenv("TZ", saved_->c_str(), 1);
    } else {
        ::unsetenv("TZ");
    }
    ::tzset();
}

}  // namespace support
