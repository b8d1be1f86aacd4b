#include "host/Gateway.h"

#include <exception>
#include <filesystem>
#include <vector>

#include "host/GatewayIntake.h"
#include "host/GatewayRoutes.h"
#include "host/PrivateFile.h"
#include "keel/GuidUtil.h"
#include "keel/Log.h"

namespace frameworkhost {
namespace {

namespace fs = std::filesystem;

constexpr const char kLoopback[] = "127.0.0.1";

}  // namespace

struct CGateway::Impl {
    GatewayServices services;
    std::unique_ptr<CGatewayRoutes> routes;
    std::unique_ptr<CGatewayIntake> intake;
    int port = 0;
    std::string token;
    std::vector<std::string> files;

    bool writeFiles(const std::string& runtimeDir)
    {
        // The token first: whoever sees the address file finds the token beside it.
        const std::string tokenFile = (fs::path(runtimeDir) / kGatewayTokenFile).string();
        const std::string addressFile = (fs::path(runtimeDir) / kGatewayAddressFile).string();
        if (!writePrivateFile(tokenFile, token + "\n")) {
            return false;
        }
        files.push_back(tokenFile);
        if (!writePrivateFile(addressFile, std::string(kLoopback) + ":" + std::to_string(port) + "\n")) {
            return false;
        }
        files.push_back(addressFile);
        return true;
    }

    void removeFiles()
    {
        for (const std::string& file : files) {
            std::error_code ignored;
            fs::remove(file, ignored);
        }
        files.clear();
    }
};

CGateway::CGateway(CComponentLink& link, CRegistry& registry, CEventJournal& journal, CTestSwitches& switches,
                   CSimulatedDevices& devices, CLogStore& logs, CPersonDirectory& persons, CReceivedCommands& received)
    : impl_(new Impl{{link, registry, journal, switches, devices, logs, persons, received}, {}, {}, 0, {}, {}})
{
}

CGateway::~CGateway()
{
    stop();
}

bool CGateway::start(int port, const std::string& runtimeDir, int replyTimeoutMs, size_t leastReplyRate,
                     std::string& error)
{
    Impl& s = *impl_;
    try {
        s.token = Keel::GuidUtil::CreateGuid() + Keel::GuidUtil::CreateGuid();
    } catch (const std::exception&) {
        error = "no access token could be drawn";
        return false;
    }
    s.routes = std::make_unique<CGatewayRoutes>(s.services, replyTimeoutMs, leastReplyRate);
    const CGatewayIntake::Limits limits;
    s.routes->keepAlive(limits.keepAliveIdleMs / 1000, limits.maxRequestsPerConnection);
    s.intake = std::make_unique<CGatewayIntake>(
        s.token,
        [routes = s.routes.get()](int fd, const std::string& head, std::string& body, bool mayKeep) {
            return routes->serve(fd, head, body, mayKeep);
        },
        limits, [routes = s.routes.get()](const std::string& head) { return routes->shareOf(head); },
        [routes = s.routes.get()] { return routes->keptShares(); });
    s.routes->countRepliesIn(s.intake->heldBytes());
    s.port = s.intake->start(port);
    if (s.port <= 0) {
        error = "the gateway cannot listen on " + std::string(kLoopback) + ":" + std::to_string(port);
        s.intake.reset();
        return false;
    }
    if (!s.writeFiles(runtimeDir)) {
        error = "the gateway's files could not be written in [" + runtimeDir + "]";
        s.intake.reset();
        s.removeFiles();
        return false;
    }
    LOG_INFO("Gateway listening on %s:%d.", kLoopback, s.port);
    return true;
}

void CGateway::stopIntake()
{
    if (impl_->intake) {
        impl_->intake->stopIntake();
    }
}

void CGateway::stop()
{
    Impl& s = *impl_;
    if (s.intake) {
        s.intake->stop();
    }
    s.removeFiles();
}

int CGateway::port() const
{
    return impl_->port;
}

const std::string& CGateway::token() const
{
    return impl_->token;
}

}  // namespace frameworkhost
