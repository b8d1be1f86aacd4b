#pragma once

#include <sys/un.h>

#include <string>

namespace ipcbridge {
namespace detail {

// Checks that `dir` is an absolute path to a directory (not a link) owned by this user with no
// group or other access; with `create`, makes it and any missing parents with mode 0700 first.
// kLpcOk; kLpcConnectFailed when it is missing and not to be created; kLpcSocketDir otherwise
// (logged).
int PrepareSocketDirectory(const std::string& dir, bool create);

// The address of the server `serverName` in `dir`: a name of letters, digits, '.', '_' and '-'
// that does not start with '.', whose path fits a socket address. kLpcOk or kLpcInvalidParam.
int MakeSocketAddress(const std::string& dir, const std::string& serverName, sockaddr_un& address);

}  // namespace detail
}  // namespace ipcbridge
