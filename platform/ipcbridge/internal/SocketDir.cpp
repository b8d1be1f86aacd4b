#include "ipcbridge/internal/SocketDir.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "ipcbridge/LPCError.h"
#include "keel/Log.h"

namespace ipcbridge {
namespace detail {
namespace {

// Makes every missing folder of the absolute `dir` with mode 0700.
void MakeDirectories(const std::string& dir)
{
    for (size_t slash = dir.find('/', 1); ; slash = dir.find('/', slash + 1)) {
        const std::string part = dir.substr(0, slash);
        if (!part.empty() && ::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            return;  // the check that follows reports it
        }
        if (slash == std::string::npos) {
            return;
        }
    }
}

}  // namespace

int PrepareSocketDirectory(const std::string& dir, bool create)
{
    if (dir.empty() || dir[0] != '/') {
        LOG_ERROR("The IPC socket directory [%s] is not an absolute path.", dir.c_str());
        return kLpcSocketDir;
    }
    if (create) {
        MakeDirectories(dir);
    }
    struct stat info {};
    if (::lstat(dir.c_str(), &info) != 0) {
        if (errno == ENOENT && !create) {
            return kLpcConnectFailed;
        }
        LOG_ERROR("The IPC socket directory [%s] cannot be used: %s.", dir.c_str(), std::strerror(errno));
        return kLpcSocketDir;
    }
    if (!S_ISDIR(info.st_mode)) {
        LOG_ERROR("The IPC socket directory [%s] is not a directory.", dir.c_str());
        return kLpcSocketDir;
    }
    if (info.st_uid != ::geteuid()) {
        LOG_ERROR("The IPC socket directory [%s] belongs to user %u, not to this user.", dir.c_str(),
                  static_cast<unsigned>(info.st_uid));
        return kLpcSocketDir;
    }
    if ((info.st_mode & 077) != 0) {
        LOG_ERROR("The IPC socket directory [%s] is open to other users (mode %03o); it must be 0700.", dir.c_str(),
                  static_cast<unsigned>(info.st_mode & 0777));
        return kLpcSocketDir;
    }
    return kLpcOk;
}

int MakeSocketAddress(const std::string& dir, const std::string& serverName, sockaddr_un& address)
{
    if (serverName.empty() || serverName[0] == '.') {
        return kLpcInvalidParam;
    }
    for (const char c : serverName) {
        const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                             c == '_' || c == '-';
        if (!allowed) {
            return kLpcInvalidParam;
        }
    }
    const std::string path = dir + "/" + serverName;
    if (path.size() >= sizeof(address.sun_path)) {
        LOG_ERROR("The IPC socket path [%s] is longer than a socket address allows (%zu bytes).", path.c_str(),
                  sizeof(address.sun_path) - 1);
        return kLpcInvalidParam;
    }
    std::memset(&address, 0, sizeof(address));
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return kLpcOk;
}

}  // namespace detail
}  // namespace ipcbridge
