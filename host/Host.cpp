#include "host/Host.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <iostream>

#include "host/ComponentLauncher.h"
#include "host/ComponentLink.h"
#include "host/CourierService.h"
#include "host/DelayedReplies.h"
#include "host/EventJournal.h"
#include "host/FrameworkSetup.h"
#include "host/Gateway.h"
#include "host/Registry.h"
#include "host/SimulatedDevices.h"
#include "host/TestSwitches.h"
#include "ipcbridge/IpcBridge.h"
#include "ipcbridge/IpcServer.h"
#include "ipcbridge/IpcSettings.h"
#include "keel/FileUtil.h"
#include "keel/Log.h"

extern char** environ;

namespace frameworkhost {
namespace {

// Longest socket path a Unix-domain address holds, terminator excluded.
constexpr size_t kMaxSocketPath = 107;
// The visitor service: its exit status 0 means that its start-up failed (1 is a normal run).
constexpr const char kServiceComponent[] = "VisitorManagement.S";
constexpr const char kServiceProgram[] = "VisitorService";
constexpr int kServiceFailedStartStatus = 0;
// The wait between SIGTERM and SIGKILL for a component that ignored "clientDisconnected".
constexpr int kTerminateGraceMs = 2000;

// The settings the components read, as the host hands them on.
constexpr const char kSocketDirSetting[] = "VS_IPC_DIR";
constexpr const char kTokenSetting[] = "VS_IPC_TOKEN";
constexpr const char kPublicUsersSetting[] = "VS_PUBLIC_USERS_DIR";

// The host's environment with the settings of `options` put in.
std::vector<std::string> componentEnvironment(const HostOptions& options)
{
    std::vector<std::pair<std::string, std::string>> settings{{kSocketDirSetting, options.runtimeDir}};
    if (!options.token.empty()) {
        settings.emplace_back(kTokenSetting, options.token);
    }
    if (!options.userDataRoot.empty()) {
        settings.emplace_back(kPublicUsersSetting, options.userDataRoot);
    }
    std::vector<std::string> env;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        const std::string text = *entry;
        bool replaced = false;
        for (const auto& setting : settings) {
            replaced = replaced || text.compare(0, setting.first.size() + 1, setting.first + "=") == 0;
        }
        if (!replaced) {
            env.push_back(text);
        }
    }
    for (const auto& setting : settings) {
        env.push_back(setting.first + "=" + setting.second);
    }
    return env;
}

}  // namespace

std::string hostBaseDir(const HostOptions& options)
{
    if (options.programs.empty()) {
        return Keel::FileUtil::GetCurExeDir() + "../";
    }
    return std::filesystem::path(options.programs.front()).parent_path().string() + "/../";
}

struct CHost::Parts {
    CRegistry registry;
    CEventJournal journal;
    CTestSwitches switches;
    CSimulatedDevices devices;
    CLogStore logs;
    CPersonDirectory persons;
    CReceivedCommands received;
    CCourierService courier{registry, devices, logs, persons, received};
    ipcbridge::CIpcServer server;
    CDelayedReplies delayed;  // after the server: it sends through it
    CComponentLink link{server, registry, journal, courier, switches, delayed};
    CGateway gateway{link, registry, journal, switches, devices, logs, persons, received};
    CComponentLauncher launcher{[this](const std::string& program, pid_t pid, int status) {
        componentEnded(program, pid, status);
    }};

    // Reports a component whose process ended: how, in the journal ("exit") and on stderr; its
    // routes then answer that it has ended. The visitor service's status 0 is its failed start-up.
    void componentEnded(const std::string& program, pid_t pid, int status)
    {
        const bool signalled = WIFSIGNALED(status);
        const int number = signalled ? WTERMSIG(status) : WEXITSTATUS(status);
        std::string component = registry.componentOf(static_cast<int>(pid));
        const std::string file = std::filesystem::path(program).filename().string();
        if (component.empty()) {
            component = file;
        }
        const bool failedStart =
            !signalled && number == kServiceFailedStartStatus && (component == kServiceComponent || file == kServiceProgram);
        std::string how = (signalled ? "killed by signal " : "exited with status ") + std::to_string(number);
        if (failedStart) {
            how = "failed at start-up (" + how + ")";
        }
        registry.noteEnd(static_cast<int>(pid), how);
        HostEvent event;
        event.component = component;
        event.kind = EventKind::Exit;
        event.body = "{\"pid\": " + std::to_string(pid) + ", \"" + (signalled ? "signal" : "status") +
                     "\": " + std::to_string(number) + (failedStart ? ", \"outcome\": \"failed at start-up\"" : "") + "}";
        journal.add(event);
        std::cerr << "framework-host: component [" << component << "] (process " << pid << ") " << how << "."
                  << std::endl;
    }

    // Brings down whatever runs, in the shut-down order; safe on a partly started host.
    void shutDown(int graceMs)
    {
        gateway.stopIntake();
        link.disconnectAll();
        if (!launcher.waitAll(graceMs)) {
            launcher.signalAll(SIGTERM);
            launcher.waitAll(kTerminateGraceMs);
        }
        launcher.stop();
        server.Stop();
        gateway.stop();
        delayed.stop();
    }
};

CHost::CHost() : parts_(std::make_unique<Parts>()) {}

CHost::~CHost()
{
    Stop();
}

bool CHost::Start(const HostOptions& options, std::string& error)
{
    if (started_) {
        error = "a host object starts once";
        return false;
    }
    started_ = true;
    Parts& p = *parts_;
    options_ = options;

    FrameworkPaths paths;
    bool created = false;
    if (!prepareFrameworkPaths(hostBaseDir(options), paths)) {
        error = "the user-data root cannot be found or made from [" + hostBaseDir(options) +
                "] (is maintain/Setup.xml.benchmark there?)";
        return false;
    }
    if (!ensureSetupFile(paths.setupFile, created)) {
        error = "the framework's set-up file [" + paths.setupFile + "] cannot be made";
        return false;
    }
    root_ = paths.root;
    if (!options.logsFile.empty() && !p.logs.loadFile(options.logsFile, error)) {
        error = "the log store cannot be loaded: " + error;
        return false;
    }

    p.delayed.start([&p](ipcbridge::ConnectionId connection, const ipcbridge::tag_LPCReplyData& reply) {
        if (!p.server.Reply(connection, reply)) {
            LOG_WARN("A late answer did not reach connection %d. LastError: [%d].", connection,
                     ipcbridge::GetLPCLastError());
        }
    });

    ipcbridge::ServerOptions serverOptions;
    serverOptions.serverNames = {kServerFramework, ipcbridge::LogViewerServerName()};
    serverOptions.socketDir = options.runtimeDir;
    serverOptions.token = options.token;
    if (options.runtimeDir.size() + 1 + sizeof(kLogViewerServer) - 1 > kMaxSocketPath) {
        error = "the runtime directory [" + options.runtimeDir + "] is too long for the IPC socket names";
        p.shutDown(0);
        return false;
    }
    // A link lost at this end leaves a component that nothing can reach: it is ended as at the
    // host's stop, so the site sees one clear failure, reported in words.
    p.link.setLinkLostHandler([&p, grace = options.graceMs](const ipcbridge::PeerInfo& peer) {
        LOG_ERROR("The link to [%s] (process %d) was lost: %s. The component is ended.", peer.component.c_str(),
                  peer.pid, peer.lost.c_str());
        std::cerr << "framework-host: the link to [" << peer.component << "] (process " << peer.pid
                  << ") was lost: " << peer.lost << "; the component is ended." << std::endl;
        p.launcher.endProcess(peer.pid, grace, kTerminateGraceMs);
    });
    if (!p.server.Start(serverOptions, p.link)) {
        const int lastError = ipcbridge::GetLPCLastError();
        error = "the IPC server cannot start in [" + options.runtimeDir + "] (LastError " + std::to_string(lastError) +
                ": " + ipcbridge::LPCErrorText(lastError) + ")";
        p.shutDown(0);
        return false;
    }
    if (!p.gateway.start(options.httpPort, options.runtimeDir, options.replyTimeoutMs, options.leastReplyRate, error)) {
        p.shutDown(0);
        return false;
    }

    // The framework's command line: the components read the fourth argument.
    const std::vector<std::string> env = componentEnvironment(options);
    int number = 0;
    for (const std::string& program : options.programs) {
        const std::vector<std::string> args{std::to_string(::getpid()), std::to_string(++number),
                                            options.componentArgs};
        if (!p.launcher.launch(program, args, env)) {
            error = "component [" + program + "] cannot be started";
            p.shutDown(options.graceMs);
            return false;
        }
    }
    running_ = true;
    LOG_INFO("framework-host is up: IPC in [%s], gateway on 127.0.0.1:%d, %zu components.", options.runtimeDir.c_str(),
             p.gateway.port(), options.programs.size());
    return true;
}

void CHost::Stop()
{
    if (!running_) {
        return;
    }
    LOG_INFO("framework-host is stopping.");
    parts_->shutDown(options_.graceMs);
    running_ = false;
    LOG_INFO("framework-host has stopped.");
}

int CHost::gatewayPort() const
{
    return parts_->gateway.port();
}

const std::string& CHost::gatewayToken() const
{
    return parts_->gateway.token();
}

const std::string& CHost::userDataRoot() const
{
    return root_;
}

}  // namespace frameworkhost
