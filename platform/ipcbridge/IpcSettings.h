#pragma once

#include <cstddef>
#include <string>

// The settings of the IPC link, read from the environment each time they are asked for.
namespace ipcbridge {

// The folder that holds the servers' sockets: VS_IPC_DIR when set (it must be absolute), else
// "$XDG_RUNTIME_DIR/visitor-suite-ipc" when XDG_RUNTIME_DIR is an absolute path, else
// "/tmp/visitor-suite-ipc-<uid>". The server creates it with mode 0700; client and server
// refuse it when it is not a directory owned by this user with no group or other access.
std::string SocketDirectory();

// The largest frame either end accepts, in bytes: VS_IPC_MAX_FRAME when it holds a whole number
// from 4096 to 1073741824, else 64 MiB (a value outside that range is logged and ignored).
size_t MaxFrameBytes();

// The name of the framework's server that the log viewer connects to:
// "Vexa-Orbit_ClientFramework_IpcHub_" followed by VS_LOGVIEWER_SERVER_SUFFIX when that holds 32
// hexadecimal digits (upper-cased), else by the built-in suffix (a value of another form is
// logged and ignored).
std::string LogViewerServerName();

// The identity token that `component` presents and the server expects from it: VS_IPC_TOKEN
// when set and not empty, else the component's built-in token ("VisitorManagement.S" and
// "Log.C" have one); empty for any other component. Never log the result.
std::string IdentityToken(const std::string& component);

// The longest identity "<component>_<token>" a client presents, and the room an identity keeps
// for its component's name.
constexpr size_t kMaxIdentityBytes = 512;
constexpr size_t kMaxComponentNameBytes = 128;

// Why `token` cannot be every component's identity token, in words; "" when it can. The identity
// is split at its last '_', so a token holds none, and it leaves the component's name its room.
std::string IdentityTokenProblem(const std::string& token);

}  // namespace ipcbridge
