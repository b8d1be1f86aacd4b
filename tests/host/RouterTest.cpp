#include "host/Router.h"

#include <gtest/gtest.h>

#include "host/GatewayRoutes.h"
#include "host/Registry.h"

namespace {

using frameworkhost::CRegistry;
using frameworkhost::normalizeUrl;
using frameworkhost::urlMatches;
using frameworkhost::urlPrefix;

const std::string kRouterGuid = "0123456789abcdef0123456789ABCDEF";

TEST(Router, NormalisesPathsAsTheComponentsDo)
{
    struct Case {
        std::string url;
        std::string normal;
    };
    const Case cases[] = {
        {"/Orbit/v1/visitorManagement/visitor/appointment/" + kRouterGuid,
         "/Orbit/v1/visitorManagement/visitor/appointment/<guid>"},
        {"//Orbit/v1//visitor/" + kRouterGuid + "/", "/Orbit/v1/visitor/<guid>"},
        {"/Orbit/v1/visitor/123", "/Orbit/v1/visitor/<id>"},
        {"/Orbit/v1/visitor/" + kRouterGuid.substr(1), "/Orbit/v1/visitor/" + kRouterGuid.substr(1)},
        {"/Orbit/v1/visitor/" + kRouterGuid + "x", "/Orbit/v1/visitor/" + kRouterGuid + "x"},
        {"/Orbit/v1/visitor/<guid>", "/Orbit/v1/visitor/<guid>"},
        {"///", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(normalizeUrl(c.url), c.normal) << c.url;
    }
}

TEST(Router, MatchesRegisteredUrlsAndTakesThreeSegmentsAsThePrefix)
{
    const std::string pattern = "/Orbit/v1/visitorManagement/visitor/appointment/<guid>";
    EXPECT_TRUE(urlMatches(pattern, "/Orbit/v1/visitorManagement/visitor/appointment/" + kRouterGuid));
    EXPECT_TRUE(urlMatches(pattern, "/Orbit/v1/visitorManagement/visitor/appointment/" + kRouterGuid + "/"));
    EXPECT_TRUE(urlMatches(pattern, pattern));
    EXPECT_FALSE(urlMatches(pattern, "/Orbit/v1/visitorManagement/visitor/appointment/123"));
    EXPECT_FALSE(urlMatches(pattern, "/Orbit/v1/visitorManagement/visitor/appointment"));

    EXPECT_EQ(urlPrefix("/Orbit/v1/visitorManagement/visitor/appointment"), "/Orbit/v1/visitorManagement");
    EXPECT_EQ(urlPrefix("//Orbit//v1/visitorManagement"), "/Orbit/v1/visitorManagement");
    EXPECT_EQ(urlPrefix("/Orbit/v1"), "");
}

// Two components with their registrations, as the courier service leaves them.
class RegistryRouting : public ::testing::Test {
protected:
    void SetUp() override
    {
        registry_.addComponent(peer(1, "VisitorManagement.S"));
        registry_.addComponent(peer(2, "Other.S"));
        registry_.setRegistration(1,
                                  {"/Orbit/v1/visitorManagement/visitor/appointment/<guid>",
                                   "/Orbit/v1/visitorManagement/visitor/appointment"},
                                  {"getPermCode"});
        registry_.setRegistration(2, {"/Orbit/v1/other/thing", "/Orbit/v1/visitorManagement/shared"}, {});
    }
    static ipcbridge::PeerInfo peer(ipcbridge::ConnectionId id, const std::string& component)
    {
        ipcbridge::PeerInfo info;
        info.id = id;
        info.component = component;
        info.accepted = true;
        return info;
    }
    std::string routeOf(const std::string& path) const
    {
        const auto target = registry_.route(path);
        return target ? target->component : "none";
    }

    CRegistry registry_;
};

TEST_F(RegistryRouting, SendsAPathToTheComponentThatRegisteredItElseToThePrefixOwner)
{
    struct Case {
        const char* name;
        std::string path;
        std::string component;
    };
    const Case cases[] = {
        {"exact", "/Orbit/v1/visitorManagement/visitor/appointment", "VisitorManagement.S"},
        {"GUID segment", "/Orbit/v1/visitorManagement/visitor/appointment/" + kRouterGuid, "VisitorManagement.S"},
        {"a match beats an earlier prefix", "/Orbit/v1/visitorManagement/shared", "Other.S"},
        {"unregistered path under a prefix: first claimant", "/Orbit/v1/visitorManagement/unknown",
         "VisitorManagement.S"},
        {"other component", "/Orbit/v1/other/thing", "Other.S"},
        {"no prefix claims it", "/Orbit/v1/nobody/thing", "none"},
        {"too short for a prefix", "/Orbit/v1", "none"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(routeOf(c.path), c.component) << c.name;
    }
}

// A request counts against the share of the path the route table goes by: the request read as the
// HTTP library reads it (its request line split as the library splits it, the path percent-decoded),
// however the line is spaced; the journal's lists leave a worker of the host's share to its other
// routes, and a request the library cannot read (it answers it at once) counts as the host's.
TEST_F(RegistryRouting, ARequestCountsAgainstTheShareOfThePathTheRouterGoesBy)
{
    struct Case {
        const char* name;
        std::string requestLine;
        std::string share;
        bool leavesOne;
    };
    const std::string call = "/Orbit/v1/visitorManagement/visitor/appointment";
    const std::string service = "VisitorManagement.S";
    const std::string host = frameworkhost::kHostShare;
    const Case cases[] = {
        {"a call", "POST " + call + " HTTP/1.1", service, false},
        {"a call percent-encoded", "POST /Orbit/v1/%76isitorManagement/visitor/appointment HTTP/1.1", service, false},
        {"two blanks before the path", "POST  " + call + " HTTP/1.1", service, false},
        {"a leading blank", " POST " + call + " HTTP/1.1", service, false},
        {"a tab before the path", "POST \t" + call + " HTTP/1.1", service, false},
        {"blanks and a tab after the path", "POST " + call + "\t  HTTP/1.1", service, false},
        {"the path after a bare query mark", "GET ?" + call + " HTTP/1.1", service, false},
        {"a query", "GET " + call + "?pageNo=1 HTTP/1.1", service, false},
        {"empty segments", "GET //Orbit/v1//visitorManagement/visitor/appointment HTTP/1.1", service, false},
        {"another component's", "POST /Orbit/v1/other/thing HTTP/1.1", "Other.S", false},
        {"no component's", "POST /Orbit/v1/nobody/thing HTTP/1.1", "/Orbit/", false},
        {"an IPC method call", "POST /host/components/Other.S/ipc HTTP/1.1", "Other.S", false},
        {"an IPC method call spaced", "POST   /host/components/%4Fther.S/ipc HTTP/1.1", "Other.S", false},
        {"a host route", "GET /host/registrations HTTP/1.1", host, false},
        {"the events", "GET /host/events?since=3 HTTP/1.1", host, true},
        {"the notifications spaced", "GET  /host/notifications HTTP/1.1", host, true},
        {"the events with a fragment", "GET /host/events#last HTTP/1.1", host, true},
        {"a tab in place of the blank", "POST\t" + call + " HTTP/1.1", host, false},
        {"no version", "POST " + call, host, false},
        {"two query marks", "GET " + call + "?a?b HTTP/1.1", host, false},
    };
    for (const Case& c : cases) {
        const frameworkhost::CGatewayIntake::Share share =
            frameworkhost::requestShare(c.requestLine + "\r\nHost: 127.0.0.1\r\n\r\n", registry_);
        EXPECT_EQ(share.name, c.share) << c.name;
        EXPECT_EQ(share.leavesOne, c.leavesOne) << c.name;
    }
}

TEST_F(RegistryRouting, ADisconnectedComponentTakesItsRoutesAndSubscriptionsAlong)
{
    registry_.subscribe(1, {"deviceLogin", "alarmMessage"});
    registry_.subscribe(1, {"deviceLogin", "deviceRemoved"});
    registry_.subscribe(2, {"deviceLogin"});
    ASSERT_EQ(registry_.components()[0].subscriptions,
              (std::vector<std::string>{"deviceLogin", "alarmMessage", "deviceRemoved"}));
    EXPECT_EQ(registry_.subscribers("deviceLogin").size(), 2u);

    registry_.removeComponent(1);
    EXPECT_EQ(routeOf("/Orbit/v1/visitorManagement/visitor/appointment"), "Other.S");  // its prefix now
    EXPECT_EQ(registry_.subscribers("deviceLogin").size(), 1u);
    EXPECT_FALSE(registry_.findComponent("VisitorManagement.S"));
    EXPECT_FALSE(registry_.subscribe(1, {"late"}));
}

}  // namespace
