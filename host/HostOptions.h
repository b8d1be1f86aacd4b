#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace frameworkhost {

// What framework-host is told on its command line (docs/host.md lists the options).
struct HostOptions {
    std::string runtimeDir;             // IPC sockets and gateway files; handed on as VS_IPC_DIR
    std::string userDataRoot;           // handed on as VS_PUBLIC_USERS_DIR; empty: not set
    int httpPort = 0;                   // gateway port on 127.0.0.1; 0 picks a free one
    std::vector<std::string> programs;  // components to start, in order
    std::string componentArgs = "0 0";  // the fourth argument of every component
    int replyTimeoutMs = 10000;         // longest wait for a component's reply to a routed call
    size_t leastReplyRate = 1048576;    // bytes a second at which a client must take a streamed
                                        // reply (the journal's lists) over the whole reply
    std::string token;                  // identity token expected of every component; empty: each
                                        // component's own default (ipcbridge::IdentityToken)
    int graceMs = 5000;                 // wait after "clientDisconnected" before SIGTERM
    std::string logsFile;               // a log store loaded at start (as POST /host/logs); empty: none
};

// Reads the command line into `options`. Directories and programs given as relative paths are
// made absolute against the current directory; a program named without any "/" is looked for
// beside framework-host. The runtime directory defaults to ipcbridge::SocketDirectory().
// Returns -1 when the host should run; otherwise the exit status to end with at once (0 after
// --help, 2 after a usage error), the text for the user having been printed.
int parseHostOptions(int argc, const char* const* argv, HostOptions& options);

}  // namespace frameworkhost
