#include "Communication/Cmd/CmdManager.h"

#include <gtest/gtest.h>

#include <cjson/cJSON.h>

#include <map>
#include <ostream>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "Communication/ExitWindow.h"
#include "Communication/LpcInterface.h"
#include "JSONStruct/HTTP.h"
#include "JSONStruct/ParseJSONUtil.h"
#include "JSONStruct/RegistrationRecords.h"
#include "courier/Courier.h"
#include "courier/CourierRoutes.h"
#include "keel/Error.h"
#include "keel/LogCapture.h"
#include "visitorroutes/PathGuids.h"
#include "visitorroutes/RecordingHandlers.h"
#include "visitorroutes/ServiceLink.h"
#include "visitorservice/VisitorDatabase.h"

namespace {

using Keel::LogLevel;
using visitorserver::CCmdManager;

CCmdManager& manager()
{
    return Keel::CSingleton<CCmdManager>::Instance();
}

const std::string kGuid = "0123456789ABCDEF0123456789ABCDEF";
const std::string kOtherGuid = "FEDCBA9876543210FEDCBA9876543210";
const std::string kBase = "/Orbit/v1/visitorManagement/";
const std::string kBody = "{\n\t\"templateTest\":\t{\n\t\t\"test\":\t\"route table\"\n\t}\n}";

// ---- Routing: every route under every "method" header --------------------------------------

// What one route does under one method: the handler it reaches, and whether it passes the body
// and the path GUID on.
struct Reached {
    std::string handler;
    bool body = false;
    bool guid = false;
};

struct RouteCase {
    const char* name;
    std::string url;
    std::map<std::string, Reached> methods;  // any method not listed gets the error reply
};

void PrintTo(const RouteCase& route, std::ostream* out)
{
    *out << route.name;
}

const std::vector<RouteCase>& routeCases()
{
    static const std::vector<RouteCase> cases = {
        {"appointment", kBase + "visitor/appointment",
         {{"POST", {"addAppointment", true}},
          {"POST_GET", {"queryAppointment"}},
          {"POST_DELETE", {"deleteAppointment", true}}}},
        {"appointmentWithGuid", kBase + "visitor/appointment/" + kGuid,
         {{"POST", {"modifyAppointment", true, true}}}},
        {"appointmentByCondition", kBase + "visitor/appointmentByCondition",
         {{"POST_GET", {"queryAppointmentByCondition", true}}}},
        {"basicSetting", kBase + "setting/basic",
         {{"POST", {"setBasicSetting", true}}, {"POST_GET", {"getBasicSetting"}}}},
        {"accessPointGroup", kBase + "visitor/accessPointGroup",
         {{"POST", {"addAccessPointGroup", true}},
          {"POST_GET", {"queryAccessPointGroup"}},
          {"POST_DELETE", {"deleteAccessPointGroup", true}}}},
        {"accessPointGroupWithGuid", kBase + "visitor/accessPointGroup/" + kGuid,
         {{"POST", {"modifyAccessPointGroup", true, true}}}},
        {"visitorRecord", kBase + "visitor/visitorRecord", {{"POST_GET", {"queryVisitorRecord", true}}}},
        {"visitorErrorRecord", kBase + "visitor/visitorErrorRecord/" + kGuid,
         {{"POST_GET", {"queryVisitorErrorRecord", false, true}}}},
        {"visitorDownloadFailedRecord", kBase + "visitor/visitorDownLoadFaildRecord",
         {{"POST_GET", {"queryDownloadFailedRecord"}}}},
        {"visitorRight", kBase + "config/visitorRight",
         {{"POST", {"setRightConfig"}}, {"POST_GET", {"setRightConfig"}}}},
        {"permission", kBase + "permission", {{"POST", {"downloadPermission", true}}}},
        // Not a handler: POST stores the test text (checked below); other methods answer (3, 3).
        {"templateTest", "/Orbit/v1/template/tests", {{"POST", {"(database)"}}}},
    };
    return cases;
}

// The "method" headers tried on every route; "" stands for no header at all.
const std::vector<std::string> kMethodHeaders = {"POST", "POST_GET", "POST_DELETE", "PUT", "post", ""};

// The service connected to a framework server, with its tables filled and its database ready.
class RoutedService : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        visitortest::prepareVisitorDatabase();
        manager().initHttpMap();
        manager().initLpcMap();
        link = new routetest::ServiceLink;
    }
    static void TearDownTestSuite()
    {
        delete link;
        link = nullptr;
    }

    // Dispatches an HTTP-style call to url with the headers the framework sets and gives the
    // reply the framework received.
    static ipcbridge::tag_LPCReplyData request(const std::string& url, const std::string& method,
                                               const std::string& body, ipcbridge::tag_LPCCallBackData* sent = nullptr)
    {
        ipcbridge::LPCHeaders headers = {{"url", url}, {"protocol", "http"}};
        if (!method.empty()) {
            headers["method"] = method;
        }
        const auto call = routetest::makeCall(headers, body);
        if (sent != nullptr) {
            *sent = call;
        }
        EXPECT_TRUE(manager().dispatchHttp(url, call));
        const auto reply = link->sink.waitFor(call.id1);
        EXPECT_TRUE(reply.has_value()) << "no reply to " << url;
        return reply.value_or(ipcbridge::tag_LPCReplyData());
    }

    // Asserts that call got no reply: the reply to a later call on the same link arrives with
    // none before it.
    static void expectNoReply(const ipcbridge::tag_LPCCallBackData& call)
    {
        const auto marker = routetest::makeCall({{"url", "/Orbit/v1/template/tests"}}, "");
        ASSERT_TRUE(manager().dispatchHttp("/Orbit/v1/template/tests", marker));
        ASSERT_TRUE(link->sink.waitFor(marker.id1).has_value());
        EXPECT_FALSE(link->sink.hasReplyTo(call.id1));
    }

    static routetest::ServiceLink* link;
};

routetest::ServiceLink* RoutedService::link = nullptr;

class RouteByMethod : public RoutedService,
                      public ::testing::WithParamInterface<std::tuple<RouteCase, std::string>> {};

TEST_P(RouteByMethod, ReachesItsHandlerOrAnswersTheErrorReply)
{
    const RouteCase& route = std::get<0>(GetParam());
    const std::string& method = std::get<1>(GetParam());
    ipcbridge::tag_LPCCallBackData call;
    const auto reply = request(route.url, method, kBody, &call);

    // Every reply answers its call: ids, leading text and headers come back unchanged.
    EXPECT_EQ(reply.id1, call.id1);
    EXPECT_EQ(reply.id2, call.id2);
    EXPECT_EQ(reply.text1, call.text1);
    EXPECT_EQ(reply.headers, call.headers);

    const auto reached = route.methods.find(method);
    const bool isTemplate = route.url == "/Orbit/v1/template/tests";
    if (reached == route.methods.end()) {
        EXPECT_EQ(reply.body, visitorserver::makeReturnString({isTemplate ? Keel::Error::ErrorCode(3, 3)
                                                                          : Keel::Error::ErrorCode(31, 3),
                                                               "param input error"}));
    } else if (isTemplate) {
        const auto data = std::make_shared<protocol::TemplateTestRspData>();
        protocol::ReturnData envelope(data);
        ASSERT_TRUE(envelope.Parse(reply.body)) << reply.body;
        EXPECT_EQ(envelope.code, Keel::Error::ErrorCode(0, 0));
        EXPECT_EQ(envelope.msg, "");
        EXPECT_EQ(data->templateTestRsp.test.size(), 32u);  // a new GUID, not the text sent
    } else {
        const routetest::HandlerCall handled = routetest::readRecordedCall(reply.body);
        EXPECT_EQ(handled.name, reached->second.handler) << reply.body;
        EXPECT_EQ(handled.body, reached->second.body ? kBody : "");
        EXPECT_EQ(handled.guid, reached->second.guid ? kGuid : "");
    }
}

INSTANTIATE_TEST_SUITE_P(
    EveryRoute, RouteByMethod, ::testing::Combine(::testing::ValuesIn(routeCases()), ::testing::ValuesIn(kMethodHeaders)),
    [](const ::testing::TestParamInfo<RouteByMethod::ParamType>& info) {
        std::string method = std::get<1>(info.param);
        method = method.empty() ? "NoMethod" : method == "post" ? "LowerCasePost" : method;
        return std::string(std::get<0>(info.param).name) + "_" + method;
    });

// ---- The URL normaliser and the unregistered calls -------------------------------------------

TEST(CmdManagerNormalizeUrl, DropsEmptySegmentsAndNamesIdsAndGuids)
{
    const struct {
        const char* name;
        std::string url;
        std::string normalized;
    } cases[] = {
        {"guid segment", kBase + "visitor/appointment/" + kGuid, kBase + "visitor/appointment/<guid>"},
        {"trailing slash", kBase + "visitor/appointment/" + kGuid + "/", kBase + "visitor/appointment/<guid>"},
        {"doubled slashes", "//Orbit/v1//visitorManagement/visitor/appointment//" + kGuid,
         kBase + "visitor/appointment/<guid>"},
        {"number segment", kBase + "visitor/appointment/123", kBase + "visitor/appointment/<id>"},
        {"31 characters", kBase + "visitor/appointment/" + kGuid.substr(1),
         kBase + "visitor/appointment/" + kGuid.substr(1)},
        {"33 characters", kBase + "visitor/appointment/" + kGuid + "0",
         kBase + "visitor/appointment/" + kGuid + "0"},
        {"no leading slash", "Orbit/v1/template/tests", "/Orbit/v1/template/tests"},
        {"nothing but slashes", "///", ""},
        {"empty", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CCmdManager::normalizeUrl(c.url), c.normalized) << c.name;
    }
}

TEST_F(RoutedService, AcceptsAPatternAsItStandsOrAsItNormalises)
{
    const struct {
        const char* name;
        std::string url;
        std::string pattern;  // "" when the url is no route
    } cases[] = {
        {"exact pattern", kBase + "visitor/appointment/<guid>", kBase + "visitor/appointment/<guid>"},
        {"exact route", kBase + "permission", kBase + "permission"},
        {"trailing slash", kBase + "permission/", kBase + "permission"},
        {"guid", kBase + "visitor/accessPointGroup/" + kGuid, kBase + "visitor/accessPointGroup/<guid>"},
        {"number", kBase + "visitor/appointment/123", ""},
        {"31 characters", kBase + "visitor/appointment/" + kGuid.substr(1), ""},
        {"33 characters", kBase + "visitor/appointment/" + kGuid + "0", ""},
        {"other letter case", kBase + "Permission", ""},
    };
    for (const auto& c : cases) {
        Keel::LogCapture log;
        std::string out = "unchanged";
        EXPECT_EQ(manager().isValidUrl(out, c.url), !c.pattern.empty()) << c.name;
        EXPECT_EQ(out, c.pattern.empty() ? "unchanged" : c.pattern) << c.name;
        EXPECT_EQ(log.has(LogLevel::Error, "Url Is InValid.Url[" + c.url + "]"), c.pattern.empty()) << c.name;
    }
}

// The tests' own reading of a url's path GUIDs (PathGuids.h), which the routes are checked
// against below.
TEST(RouteTestOracle, PathGuidsAreThe32CharacterSegmentsOfTheRawUrl)
{
    const std::string a(32, 'a');
    const std::string b(32, 'b');
    const struct {
        std::string url;
        std::vector<std::string> guids;
    } cases[] = {
        {"/Orbit/v1/visitorManagement/visitor/appointment/" + a, {a}},
        {"/Orbit/v1/visitorManagement/visitor/appointment/" + a + "/" + b, {a, b}},
        {"/x//" + a + "/", {a}},
        {a + "/x", {}},  // the first piece is never a GUID
        {"/" + a.substr(1) + "/" + a + "a", {}},
        {"", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(routetest::pathGuids(c.url), c.guids) << c.url;
    }
}

// The path GUID that a route passes on is the url's segment at the "<guid>" of the route's
// pattern, and it is the first of the url's path GUIDs as the tests read them; a segment of
// 31 or 33 characters, or of 32 digits, makes no route at all.
TEST_F(RoutedService, APathGuidIsTheSegmentAtThePatternsGuidAndTheFirstPathGuid)
{
    const std::string digits(32, '7');
    const struct {
        const char* name;
        std::string url;
        std::string method;
        const char* handler;  // nullptr: no route and no reply; "": routed, answered the error reply
        std::string guid;     // the GUID the handler is given
    } cases[] = {
        {"guid", kBase + "visitor/appointment/" + kGuid, "POST", "modifyAppointment", kGuid},
        {"trailing slash", kBase + "visitor/appointment/" + kGuid + "/", "POST", "modifyAppointment", kGuid},
        {"doubled slashes", "//Orbit/v1//visitorManagement/visitor/appointment//" + kGuid, "POST",
         "modifyAppointment", kGuid},
        {"no leading slash", "Orbit/v1/visitorManagement/visitor/accessPointGroup/" + kOtherGuid, "POST",
         "modifyAccessPointGroup", kOtherGuid},
        {"error records", kBase + "visitor/visitorErrorRecord/" + kGuid, "POST_GET", "queryVisitorErrorRecord", kGuid},
        {"the pattern as it stands", kBase + "visitor/appointment/<guid>", "POST", "", ""},
        {"the pattern with a trailing slash", kBase + "visitor/appointment/<guid>/", "POST", "", ""},
        {"31 characters", kBase + "visitor/appointment/" + kGuid.substr(1), "POST", nullptr, ""},
        {"33 characters", kBase + "visitor/appointment/" + kGuid + "0", "POST", nullptr, ""},
        {"32 digits", kBase + "visitor/appointment/" + digits, "POST", nullptr, ""},
        {"a number", kBase + "visitor/appointment/123", "POST", nullptr, ""},
        {"two guids", kBase + "visitor/appointment/" + kGuid + "/" + kOtherGuid, "POST", nullptr, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.handler == nullptr) {
            Keel::LogCapture log;
            const auto call = routetest::makeCall({{"url", c.url}, {"method", c.method}}, kBody);
            EXPECT_FALSE(manager().dispatchHttp(c.url, call));
            expectNoReply(call);
            continue;
        }
        const auto reply = request(c.url, c.method, kBody);
        const std::vector<std::string> pathGuids = routetest::pathGuids(c.url);
        EXPECT_EQ(pathGuids.empty() ? "" : pathGuids.front(), c.guid);
        if (*c.handler == '\0') {
            EXPECT_EQ(reply.body, visitorserver::makeReturnString({{31, 3}, "param input error"}));
        } else {
            const routetest::HandlerCall handled = routetest::readRecordedCall(reply.body);
            EXPECT_EQ(handled.name, c.handler) << reply.body;
            EXPECT_EQ(handled.guid, c.guid);
        }
    }
}

TEST_F(RoutedService, AnUnregisteredUrlOrMethodIsLoggedAndGetsNoReply)
{
    const struct {
        const char* name;
        bool http;
        std::string target;
        std::string logLine;
    } cases[] = {
        {"number segment", true, kBase + "visitor/appointment/123",
         "Url Is InValid.Url[" + kBase + "visitor/appointment/123]"},
        {"33-character segment", true, kBase + "visitor/appointment/" + kGuid + "0",
         "Url Is InValid.Url[" + kBase + "visitor/appointment/" + kGuid + "0]"},
        {"unknown route", true, "/Orbit/v1/somewhere", "Url Is InValid.Url[/Orbit/v1/somewhere]"},
        {"method in other letter case", false, "getpermcode", "Method Is InValid.Method[getpermcode]"},
        {"unknown method", false, "showWnd", "Method Is InValid.Method[showWnd]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Keel::LogCapture log;
        const auto call = routetest::makeCall({{"url", c.target}, {"method", "POST"}},
                                              "{\"method\": \"getPermCode\", \"data\": {}}");
        const bool dispatched =
            c.http ? manager().dispatchHttp(c.target, call) : manager().dispatchLpc(c.target, call);
        EXPECT_FALSE(dispatched);
        EXPECT_TRUE(log.has(LogLevel::Error, c.logLine));
        expectNoReply(call);
    }
}

TEST_F(RoutedService, ACallThatWantsNoReplyIsRunAndNotAnswered)
{
    auto call = routetest::makeCall({{"url", kBase + "permission"}, {"method", "POST"}}, kBody);
    call.needReply = false;
    EXPECT_TRUE(manager().dispatchHttp(kBase + "permission", call));
    expectNoReply(call);
}

TEST_F(RoutedService, AfterClearNothingIsRouted)
{
    manager().clear();
    const auto call = routetest::makeCall({{"url", kBase + "permission"}, {"method", "POST"}}, kBody);
    const bool dispatched = manager().dispatchHttp(kBase + "permission", call) ||
                            manager().dispatchLpc("getPermCode", call);
    manager().initHttpMap();
    manager().initLpcMap();
    EXPECT_FALSE(dispatched);
    expectNoReply(call);
}

// Also while the tables are still empty (a stop during the service's start) or emptied again.
TEST_F(RoutedService, ClientDisconnectedAnswersTheCallAndEndsTheExitWaitWhetherOrNotTheTablesAreFilled)
{
    for (const bool filled : {true, false}) {
        SCOPED_TRACE(filled ? "tables filled" : "tables empty");
        if (!filled) {
            manager().clear();
        }
        Keel::LogCapture log;
        const auto call = routetest::makeCall({{"method", "clientDisconnected"}, {"protocol", "lpc"}}, "");
        ASSERT_TRUE(manager().dispatchLpc("clientDisconnected", call));
        EXPECT_TRUE(log.has(LogLevel::Info, "Exit Process Success."));
        const auto reply = link->sink.waitFor(call.id1);
        ASSERT_TRUE(reply.has_value());
        EXPECT_EQ(reply->id2, call.id2);
        EXPECT_EQ(reply->text1, call.text1);
        EXPECT_EQ(reply->headers, call.headers);
        EXPECT_EQ(reply->body, "");
        visitorserver::waitExit();  // returns at once: the wake-up came first and is kept
    }
    manager().initHttpMap();
    manager().initLpcMap();
}

// ---- Permission codes ------------------------------------------------------------------------

TEST(CmdManagerPermission, CodesAndKeys)
{
    EXPECT_EQ(visitorserver::makePermissionCode(false, true, true, true, 11, 0, 0, ""), "945292288");
    EXPECT_EQ(visitorserver::makePermissionCode(false, true, true, true, 11, 0, 0, "prefix"), "945292288");
    EXPECT_EQ(visitorserver::makePermissionCode(true, false, false, false, 0, 0, 1, ""), "1073742849");
    EXPECT_EQ(visitorserver::makePermissionCode(true, false, false, false, 0, 0, 0, "7"), "7,1073742848");
    EXPECT_EQ(CCmdManager::makePermissionKey("/Orbit/v1/template/tests", 2), "/Orbit/v1/template/tests++##2");
    EXPECT_EQ(manager().findPermissionCode("/Orbit/v1/template/tests", 1), "1");
    EXPECT_EQ(manager().findPermissionCode("/not/a/route", -4), "1");
}

// ---- Registration with the framework ---------------------------------------------------------

// The framework's services as the test scripts them: records every request and fails the ones
// whose url is in failUrls with (2, 7).
struct ScriptedFramework {
    std::mutex mutex;
    std::vector<courier::RequestParams> sent;
    std::vector<std::string> failUrls;
};

class ScriptedClient : public courier::IHTTPClient {
public:
    explicit ScriptedClient(std::shared_ptr<ScriptedFramework> framework) : framework_(std::move(framework)) {}

    bool request(courier::RspInfos& rsp, const courier::RequestParams& params, bool) override
    {
        std::lock_guard<std::mutex> lock(framework_->mutex);
        framework_->sent.push_back(params);
        for (const std::string& url : framework_->failUrls) {
            if (url == params.url) {
                Keel::Error::SetLastError(2, 7);
                return false;
            }
        }
        rsp = courier::RspInfos();
        return true;
    }

private:
    std::shared_ptr<ScriptedFramework> framework_;
};

class CmdManagerRegistration : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(courier::CourierInit({new ScriptedClient(framework), nullptr})); }
    void TearDown() override { courier::CourierUnInit(); }

    std::string path(courier::RequestKind kind) { return courier::route(kind).path; }

    std::shared_ptr<ScriptedFramework> framework = std::make_shared<ScriptedFramework>();
};

TEST_F(CmdManagerRegistration, RegistersTheRoutesTheMethodsAndThenThePermissionItem)
{
    Keel::LogCapture log;
    ASSERT_TRUE(manager().init());
    ASSERT_EQ(framework->sent.size(), 2u);

    EXPECT_EQ(framework->sent[0].url, path(courier::RequestKind::ComponentRegister));
    protocol::ComponentRegisterInfo info;
    ASSERT_TRUE(protocol::TParseJSONStr(info, framework->sent[0].body));
    EXPECT_EQ(info.supportUrlList, (std::vector<std::string>{
                                       "/Orbit/v1/template/tests",
                                       kBase + "visitor/appointment",
                                       kBase + "visitor/appointmentByCondition",
                                       kBase + "visitor/appointment/<guid>",
                                       kBase + "setting/basic",
                                       kBase + "visitor/accessPointGroup",
                                       kBase + "visitor/accessPointGroup/<guid>",
                                       kBase + "visitor/visitorRecord",
                                       kBase + "visitor/visitorErrorRecord/<guid>",
                                       kBase + "config/visitorRight",
                                       kBase + "permission",
                                       kBase + "visitor/visitorDownLoadFaildRecord",
                                   }));
    EXPECT_EQ(info.supportMethodList, (std::vector<std::string>{"getPermCode", "exportConfigurationFiles",
                                                                "importConfigurationFiles", "clientDisconnected"}));

    EXPECT_EQ(framework->sent[1].url, path(courier::RequestKind::PermissionRegister));
    protocol::PermissionItemInfos infos;
    ASSERT_TRUE(protocol::TParseJSONStr(infos, framework->sent[1].body));
    ASSERT_EQ(infos.permissionItemList.size(), 1u);
    EXPECT_EQ(infos.permissionItemList[0].permissionCode, "945292288");
    EXPECT_EQ(infos.permissionItemList[0].describe, "Visitor Management");

    for (const char* line : {"Init Http Map Success.", "Init Lpc Map Success.", "Component Register Success.",
                             "Register Support Success.", "Register Permission Success."}) {
        EXPECT_TRUE(log.has(LogLevel::Info, line)) << line;
    }
}

TEST_F(CmdManagerRegistration, AFailedRegistrationSkipsThePermissionStepAndKeepsTheTables)
{
    framework->failUrls = {path(courier::RequestKind::ComponentRegister)};
    Keel::LogCapture log;
    manager().clear();
    EXPECT_FALSE(manager().init());
    ASSERT_EQ(framework->sent.size(), 1u);
    EXPECT_TRUE(log.has(LogLevel::Error, "Component Register Failed.Code[2-7]"));
    EXPECT_TRUE(log.has(LogLevel::Error, "Register Support Failed."));
    EXPECT_FALSE(log.has(LogLevel::Info, "Register Support Success."));

    std::string pattern;
    EXPECT_TRUE(manager().isValidUrl(pattern, kBase + "permission"));
    EXPECT_TRUE(manager().isValidMethod("getPermCode"));
}

TEST_F(CmdManagerRegistration, AFailedPermissionRegistrationIsLoggedTwiceAndInitStillSucceeds)
{
    framework->failUrls = {path(courier::RequestKind::PermissionRegister)};
    Keel::LogCapture log;
    EXPECT_TRUE(manager().init());
    EXPECT_EQ(framework->sent.size(), 2u);
    EXPECT_TRUE(log.has(LogLevel::Info, "Register Support Success."));
    EXPECT_EQ(log.count(LogLevel::Error, "Register Permission Failed."), 2u);
    EXPECT_FALSE(log.has(LogLevel::Info, "Register Permission Success."));
}

}  // namespace
