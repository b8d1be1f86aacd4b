#include "keel/ReplacingFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>
#include <utility>
#include <vector>

namespace Keel {

namespace {

// Names tried for the temporary file before giving up (another file may hold one of them).
constexpr int kNameAttempts = 16;
// The most bytes of the asked name that the temporary name repeats, so that it stays a name a
// folder can hold.
constexpr std::size_t kNameBytesKept = 200;
// The most symbolic links followed from the asked name.
constexpr int kMostLinks = 40;

bool isNoRoom(int error)
{
    return error == ENOSPC || error == EDQUOT;
}

// The file that path names, its symbolic links followed (also a link to a file not made yet); the
// path itself when it is no link.
std::string followLinks(std::string path)
{
    for (int link = 0; link < kMostLinks; ++link) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            return path;
        }
        std::vector<char> target(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 255) + 1);
        const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
        if (length <= 0 || static_cast<std::size_t>(length) >= target.size()) {
            return path;  // changed meanwhile: the path as it is, which a later step judges
        }
        std::string next(target.data(), static_cast<std::size_t>(length));
        const std::size_t slash = path.rfind('/');
        if (next.front() != '/' && slash != std::string::npos) {
            next = path.substr(0, slash + 1) + next;
        }
        path = std::move(next);
    }
    return path;
}

// Eight hexadecimal digits, different from call to call.
std::string randomPart()
{
    static thread_local std::mt19937 generator(std::random_device{}());
    char text[9];
    std::snprintf(text, sizeof(text), "%08x", static_cast<unsigned>(generator()));
    return text;
}

}  // namespace

CReplacingFile::CReplacingFile(std::string path) : m_path(std::move(path)) {}

CReplacingFile::~CReplacingFile()
{
    if (m_fd >= 0) {
        ::close(m_fd);
    }
    if (!m_replaced && !m_temporary.empty()) {
        ::unlink(m_temporary.c_str());
    }
}

bool CReplacingFile::create()
{
    if (m_fd >= 0 || !m_temporary.empty() || m_replaced) {
        return false;  // made already
    }
    m_path = followLinks(m_path);
    struct stat earlier {};
    const bool exists = ::stat(m_path.c_str(), &earlier) == 0;
    if (!exists && errno != ENOENT) {
        return false;
    }
    // A device, a pipe or a folder is never replaced by a plain file, nor is a file this process
    // could not have written to.
    if (exists && (!S_ISREG(earlier.st_mode) || ::access(m_path.c_str(), W_OK) != 0)) {
        return false;
    }
    const std::size_t slash = m_path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : m_path.substr(0, slash + 1);
    const std::string name = m_path.substr(folder.size(), kNameBytesKept);
    if (name.empty()) {
        return false;
    }
    for (int attempt = 0; attempt < kNameAttempts && m_fd < 0; ++attempt) {
        const std::string candidate = folder + "." + name + "." + randomPart() + ".part";
        m_fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, exists ? 0600 : 0666);
        if (m_fd >= 0) {
            m_temporary = candidate;
        } else if (errno != EEXIST) {
            return false;
        }
    }
    if (m_fd < 0) {
        return false;
    }
    if (exists) {
        // The owner first (a change of owner clears the set-id bits); only a privileged process may
        // give the file another's owner, and one that may not keeps its own.
        (void)!::fchown(m_fd, earlier.st_uid, earlier.st_gid);
        (void)!::fchmod(m_fd, earlier.st_mode & 07777);
    }
    return true;
}

bool CReplacingFile::write(std::string_view text)
{
    if (m_fd < 0 || m_error != 0) {
        return false;
    }
    while (!text.empty()) {
        const ssize_t written = ::write(m_fd, text.data(), text.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            m_error = errno;
            return false;
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

CReplacingFile::Outcome CReplacingFile::finish(bool whole, bool noRoom)
{
    if (m_fd < 0) {
        return Outcome::NotWritten;
    }
    int error = m_error;
    whole = whole && error == 0;
    // Where the disk takes the bytes only when the file is closed, a failure shows here.
    if (::close(m_fd) != 0 && whole) {
        whole = false;
        error = errno;
    }
    m_fd = -1;
    if (whole && ::rename(m_temporary.c_str(), m_path.c_str()) != 0) {
        whole = false;
        error = errno;
    }
    if (whole) {
        m_replaced = true;
        return Outcome::Replaced;
    }
    ::unlink(m_temporary.c_str());
    m_temporary.clear();
    return noRoom || isNoRoom(error) ? Outcome::NoRoom : Outcome::NotWritten;
}

}  // namespace Keel
