// framework-host: the stand-in for the host client framework (docs/host.md).
#include <pthread.h>
#include <signal.h>
#include <stdlib.h>

#include <filesystem>
#include <iostream>

#include "host/FrameworkSetup.h"
#include "host/FreeMemory.h"
#include "host/Gateway.h"
#include "host/Host.h"
#include "host/HostOptions.h"
#include "keel/Log.h"

int main(int argc, char** argv)
{
    frameworkhost::tuneHeapForLargeBlocks();
    frameworkhost::HostOptions options;
    const int status = frameworkhost::parseHostOptions(argc, argv, options);
    if (status >= 0) {
        return status;
    }

    // SIGINT and SIGTERM are taken by the main thread alone (sigwait below): every thread
    // started from here on inherits them blocked. A vanished peer must not kill the host.
    sigset_t stopSignals;
    ::sigemptyset(&stopSignals);
    ::sigaddset(&stopSignals, SIGINT);
    ::sigaddset(&stopSignals, SIGTERM);
    ::pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    ::signal(SIGPIPE, SIG_IGN);

    // The host finds the user-data root by the same setting it hands on to the components.
    if (!options.userDataRoot.empty()) {
        ::setenv("VS_PUBLIC_USERS_DIR", options.userDataRoot.c_str(), 1);
    }
    frameworkhost::FrameworkPaths paths;
    std::error_code ignored;
    if (frameworkhost::prepareFrameworkPaths(frameworkhost::hostBaseDir(options), paths) &&
        std::filesystem::exists(paths.logProperties, ignored)) {
        Keel::details::CLog::Instance().InitLog(paths.logProperties);
    }

    frameworkhost::CHost host;
    std::string error;
    if (!host.Start(options, error)) {
        std::cerr << "framework-host: " << error << std::endl;
        Keel::details::CLog::Instance().UninitLog();
        return 1;
    }
    std::cout << "framework-host: IPC sockets in " << options.runtimeDir << "\n"
              << "framework-host: gateway http://127.0.0.1:" << host.gatewayPort() << "\n"
              << "framework-host: token " << host.gatewayToken() << "\n"
              << "framework-host: (also in " << options.runtimeDir << "/" << frameworkhost::kGatewayAddressFile
              << " and " << frameworkhost::kGatewayTokenFile << ")" << std::endl;

    int received = 0;
    while (::sigwait(&stopSignals, &received) != 0) {
    }
    std::cout << "framework-host: signal " << received << ", stopping" << std::endl;
    host.Stop();
    Keel::details::CLog::Instance().UninitLog();
    return 0;
}
