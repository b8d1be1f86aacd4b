#include "osl/OslFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace {

thread_local int lastSystemError = 0;

// Records errno as this thread's last failure and returns -1.
int Fail()
{
    lastSystemError = errno;
    return -1;
}

int FailWith(int error)
{
    errno = error;
    return Fail();
}

// Closes a descriptor when it goes out of scope.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor()
    {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }
    // Closes now; false when the close reported an error (such as a failed delayed write).
    bool close()
    {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

bool WriteAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

// Copies the whole of `from` into `to`.
bool CopyContent(int from, int to)
{
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(from, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        if (got == 0) {
            return true;
        }
        if (!WriteAll(to, buffer, static_cast<size_t>(got))) {
            return false;
        }
    }
}

}  // namespace

int OSL_AccessFile(const char* path, int mode)
{
    if (path == nullptr || (mode & ~6) != 0) {
        return FailWith(EINVAL);
    }
    int how = F_OK;
    if ((mode & 2) != 0) {
        how |= W_OK;
    }
    if ((mode & 4) != 0) {
        how |= R_OK;
    }
    return ::access(path, how) == 0 ? 0 : Fail();
}

int OSL_MakeDir(const char* path)
{
    if (path == nullptr) {
        return FailWith(EINVAL);
    }
    return ::mkdir(path, 0700) == 0 ? 0 : Fail();
}

int OSL_CopyFile(const char* source, const char* destination, int failIfExists)
{
    if (source == nullptr || destination == nullptr) {
        return FailWith(EINVAL);
    }
    FileDescriptor from(::open(source, O_RDONLY | O_CLOEXEC));
    if (from.get() < 0) {
        return Fail();
    }
    struct stat sourceStat {};
    if (::fstat(from.get(), &sourceStat) != 0) {
        return Fail();
    }
    if (!S_ISREG(sourceStat.st_mode)) {
        return FailWith(EINVAL);
    }
    std::string temporary = std::string(destination) + ".XXXXXX";
    FileDescriptor to(::mkostemp(&temporary[0], O_CLOEXEC));  // created 0600
    if (to.get() < 0) {
        return Fail();
    }
    bool placed = CopyContent(from.get(), to.get()) && ::fsync(to.get()) == 0 && to.close();
    if (placed) {
        if (failIfExists != 0) {
            // link() refuses an existing destination atomically.
            placed = ::link(temporary.c_str(), destination) == 0;
        } else {
            placed = ::rename(temporary.c_str(), destination) == 0;
        }
    }
    const int error = errno;
    ::unlink(temporary.c_str());  // after a rename there is nothing left to remove
    return placed ? 0 : FailWith(error);
}

int OSL_GetSystemLastError()
{
    return lastSystemError;
}
