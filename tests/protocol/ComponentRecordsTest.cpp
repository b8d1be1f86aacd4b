// The framework's component, window, lifecycle, resource-refresh and configuration-file messages
// as golden texts: each row reads a text into a new record and compares what the record writes
// (unformatted), the keys it recorded and its name. Keys in the inputs are often spelled in
// other letter cases, and values of the wrong JSON type read as their kind's empty value.
#include "JSONStruct/ComponentLifecycleRecords.h"
#include "JSONStruct/ComponentRecords.h"
#include "JSONStruct/LPC.h"
#include "RecordText.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <unordered_set>

namespace {

using namespace protocol;
using recordtest::parseJson;
using recordtest::printed;
using recordtest::Golden;
using recordtest::readInto;

const Golden kComponentGolden[] = {
    // ---- loading components, windows, permission codes; none but showWnd records keys ----
    {"Component", readInto<Component>, nullptr, R"({"ID":"a","Arguments":5,"FILEPATH":"p"})",
     R"({"id":"a","arguments":"","filePath":"p"})", {}},
    {"loadComponents request fills elements from defaults", readInto<LoadComponentsRequestData>,
     "loadComponents", R"({"componentList":[{"id":"a","filePath":"p"},{}],"timeOut":30})",
     R"({"componentList":[{"id":"a","arguments":"","filePath":"p"},{"id":"","arguments":"","filePath":""}],"timeOut":30})",
     {}},
    {"loadComponents request without componentList", readInto<LoadComponentsRequestData>,
     "loadComponents", R"({"TIMEOUT":30})", R"({"componentList":[],"timeOut":30})", {}},
    {"loadComponents request timeOut given as text reads 0", readInto<LoadComponentsRequestData>,
     "loadComponents", R"({"componentList":"a","timeOut":"30"})", R"({"componentList":[],"timeOut":0})",
     {}},
    {"loadComponents reply percent only with its s", readInto<LoadComponentsResponseData>,
     "loadComponents",
     R"({"Complete":1,"componentLoaded":["a",3],"COMPONENTUNLOADED":["b"],"componentLoadingPercent":50})",
     R"({"complete":true,"componentLoaded":["a",""],"componentUnloaded":["b"],"componentsLoadingPercent":0})",
     {}},
    {"loadComponents reply", readInto<LoadComponentsResponseData>, "loadComponents",
     R"({"complete":2,"componentsLoadingPercent":75.9})",
     R"({"complete":false,"componentLoaded":[],"componentUnloaded":[],"componentsLoadingPercent":75})", {}},
    {"getWndHandle request records nothing", readInto<GetWndHandleRequestData>, "getWndHandle",
     R"({"type":1,"id":"w"})", R"({"type":1,"id":"w"})", {}},
    {"getWndHandle request wrong types", readInto<GetWndHandleRequestData>, "getWndHandle",
     R"({"Type":"1","ID":7})", R"({"type":0,"id":""})", {}},
    {"getWndHandle reply", readInto<GetWndHandleResponseData>, "getWndHandle", R"({"WNDID":2.7})",
     R"({"wndId":2})", {}},
    {"showWnd records its keys", readInto<ShowWndRequestData>, "showWnd", R"({"type":1,"id":"w"})",
     R"({"type":1,"id":"w"})", {"type", "id"}},
    {"showWnd wrong types", readInto<ShowWndRequestData>, "showWnd", R"({"TYPE":"1","Id":{}})",
     R"({"type":0,"id":""})", {"type", "id"}},
    {"getPermCode request Method with a capital M", readInto<PermissionCodeRequestData>, "getPermCode",
     R"({"URL":"/Orbit/v1/visitorManagement/appointment","Method":2})",
     R"({"url":"/Orbit/v1/visitorManagement/appointment","method":2})", {}},
    {"getPermCode request method given as text reads 0", readInto<PermissionCodeRequestData>,
     "getPermCode", R"({"url":3,"method":"1"})", R"({"url":"","method":0})", {}},
    {"getPermCode reply fresh", readInto<PermissionCodeResponseData>, "getPermCode", "{}",
     R"({"pcode":""})", {}},
    {"getPermCode reply", readInto<PermissionCodeResponseData>, "getPermCode", R"({"PCode":"1"})",
     R"({"pcode":"1"})", {}},
    {"componentClosed reply", readInto<ComponentClosedResponseData>, "componentClosed",
     R"({"Id":"c"})", R"({"id":"c"})", {}},

    // ---- lifecycle, resource refresh and configuration files; every key recorded ----
    {"getAuxiliaryScreenApp request", readInto<GetAuxiliaryScreenAppRequestData>,
     "getAuxiliaryScreenApp", R"({"ID":"app"})", R"({"id":"app"})", {"id"}},
    {"getAuxiliaryScreenApp reply", readInto<GetAuxiliaryScreenAppResponseData>, "getAuxiliaryScreenApp",
     R"({"id":"app","NAME":"Visitors","tabIconPath":1,"TabSelIconPath":"s.png"})",
     R"({"id":"app","name":"Visitors","tabIconPath":"","tabSelIconPath":"s.png"})",
     {"id", "name", "tabIconPath", "tabSelIconPath"}},
    {"appTabRemoved id given as a number reads empty", readInto<AppTabRemovedRequestData>,
     "appTabRemoved", R"({"Id":3})", R"({"id":""})", {"id"}},
    {"unloadAllComponents", readInto<UnloadAllComponentsRequestData>, "unloadAllComponents",
     R"({"timeout":15})", R"({"timeOut":15})", {"timeOut"}},
    {"unloadAllComponents timeOut true reads 1", readInto<UnloadAllComponentsRequestData>,
     "unloadAllComponents", R"({"TimeOut":true})", R"({"timeOut":1})", {"timeOut"}},
    {"unloadComponents reply", readInto<UnloadComponentsResponseData>, "unloadComponents",
     R"({"COMPLETE":true,"componentUnloaded":["a",3],"ComponentUnloadingPercent":40})",
     R"({"complete":true,"componentUnloaded":["a",""],"componentUnloadingPercent":40})",
     {"complete", "componentUnloaded", "componentUnloadingPercent"}},
    {"unloadComponents reply complete given as text is false", readInto<UnloadComponentsResponseData>,
     "unloadComponents", R"({"complete":"true","componentsUnloadingPercent":40})",
     R"({"complete":false,"componentUnloaded":[],"componentUnloadingPercent":0})", {"complete"}},
    {"startframework", readInto<StartframeworkRequestData>, "startframework",
     R"({"STARTPARAM":{"sleeptimes":5,"RunPath":"/opt/run","processId":"9"}})",
     R"({"startParam":{"sleepTimeS":5,"runPath":"/opt/run","processId":0}})", {"startParam"}},
    {"startframework startParam given as a number", readInto<StartframeworkRequestData>, "startframework",
     R"({"startParam":4})", R"({"startParam":{"sleepTimeS":0,"runPath":"","processId":0}})",
     {"startParam"}},
    {"StartParam", readInto<StartParam>, nullptr, R"({"sleepTimeS":-2.7,"runPath":"r","PROCESSID":1e10})",
     R"({"sleepTimeS":-2,"runPath":"r","processId":2147483647})", {"sleepTimeS", "runPath", "processId"}},
    {"refreshResourceName request elements from defaults", readInto<RefreshResourceNameRequestData>,
     "refreshResourceName",
     R"({"refreshResourceGuidList":[{"type":1,"guid":"a","deviceGuid":"b"},{"guid":"c"}]})",
     R"({"refreshResourceGuidList":[{"type":1,"guid":"a","deviceGuid":"b"},{"type":0,"guid":"c","deviceGuid":""}]})",
     {"refreshResourceGuidList"}},
    {"RefreshResourceGuid", readInto<RefreshResourceGuid>, nullptr,
     R"({"TYPE":"1","Guid":"g","deviceguid":["d"]})", R"({"type":0,"guid":"g","deviceGuid":""})",
     {"type", "guid", "deviceGuid"}},
    {"refreshResourceName reply", readInto<RefreshResourceNameResponseData>, "refreshResourceName",
     R"({"RefreshResourceResultList":[{"guid":"g","name":"Door 1","code":"0-0"}]})",
     R"({"refreshResourceResultList":[{"guid":"g","name":"Door 1","code":"0-0"}]})",
     {"refreshResourceResultList"}},
    {"RefreshResourceResult code given as a number reads empty", readInto<RefreshResourceResult>, nullptr,
     R"({"GUID":"g","Name":"n","code":7})", R"({"guid":"g","name":"n","code":""})",
     {"guid", "name", "code"}},
    {"exportConfigurationFiles", readInto<ExportConfigurationFilesRequestData>, "exportConfigurationFiles",
     R"({"PATH":"/srv/export"})", R"({"path":"/srv/export"})", {"path"}},
    {"importConfigurationFiles path given as a list reads empty",
     readInto<ImportConfigurationFilesRequestData>, "importConfigurationFiles", R"({"Path":["/srv"]})",
     R"({"path":""})", {"path"}},
    {"accessGroupStatusDownload", readInto<AccessGroupStatusDownloadRequestData>,
     "accessGroupStatusDownload", R"({"AccessGroupGuidList":["a",1],"DOWNLOAD":1})",
     R"({"accessGroupGuidList":["a",""],"download":true})", {"accessGroupGuidList", "download"}},
    {"accessGroupStatusDownload download given as text is false",
     readInto<AccessGroupStatusDownloadRequestData>, "accessGroupStatusDownload",
     R"({"download":"true"})", R"({"accessGroupGuidList":[],"download":false})", {"download"}},
};

class ComponentRecords : public ::testing::TestWithParam<Golden> {};

TEST_P(ComponentRecords, ReadsWritesAndRecords) { recordtest::expectGolden(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Golden, ComponentRecords, ::testing::ValuesIn(kComponentGolden),
                         recordtest::rowName<Golden>);

// The components of a "loadComponents" request record nothing either.
TEST(LoadComponents, ElementsRecordNoKeys) {
    const LoadComponentsRequestData request(
        parseJson(R"({"componentList":[{"id":"a","filePath":"p"},{}],"timeOut":30})").get());
    ASSERT_EQ(request.componentList.size(), 2u);
    EXPECT_TRUE(request.componentList[0].presentKeys.empty());
    EXPECT_TRUE(request.componentList[1].presentKeys.empty());
}

// The nested start parameters keep what the new text leaves out and record their own keys.
TEST(Startframework, NestedParamsKeepMissingMembers) {
    StartframeworkRequestData request;
    request.startParam.sleepTimeS = 5;
    request.Parse(parseJson(R"({"startParam":{"runPath":"x"}})").get());
    EXPECT_EQ(printed(request), R"({"startParam":{"sleepTimeS":5,"runPath":"x","processId":0}})");
    EXPECT_EQ(request.startParam.presentKeys, (std::unordered_set<std::string>{"runPath"}));
    EXPECT_EQ(request.presentKeys, (std::unordered_set<std::string>{"startParam"}));
}

// Only the nested record's own filter governs its members; the outer one can drop it whole.
TEST(Startframework, OuterFilterReachesOnlyItsOwnKeys) {
    StartframeworkRequestData request;
    request.startParam.sleepTimeS = 5;
    request.items = {"sleepTimeS"};
    EXPECT_EQ(printed(request), R"({"startParam":{"sleepTimeS":5,"runPath":"","processId":0}})");
    request.items = {"startParam"};
    EXPECT_EQ(printed(request), "{}");
}

TEST(RefreshResourceName, ReplyWithoutTheListLosesOldResults) {
    RefreshResourceNameResponseData reply(parseJson(
        R"({"refreshResourceResultList":[{"guid":"a"},{"guid":"b"},{"guid":"c"}]})").get());
    ASSERT_EQ(reply.refreshResourceResultList.size(), 3u);
    reply.Parse(parseJson("{}").get());
    EXPECT_EQ(printed(reply), R"({"refreshResourceResultList":[]})");
}

// The command object reads the folder and the permission-code question through the IPC request
// envelope around a record it made itself.
TEST(ComponentRecordsInEnvelope, DataFillsTheHeldRecord) {
    auto exportRequest = std::make_shared<ExportConfigurationFilesRequestData>();
    LPCRequestData exportEnvelope(exportRequest);
    ASSERT_TRUE(exportEnvelope.Parse(R"({"method":"exportConfigurationFiles","data":{"PATH":"/srv/out"}})"));
    EXPECT_EQ(exportRequest->path, "/srv/out");

    auto importRequest = std::make_shared<ImportConfigurationFilesRequestData>();
    LPCRequestData importEnvelope(importRequest);
    ASSERT_TRUE(importEnvelope.Parse(R"({"method":"importConfigurationFiles","data":{"path":"/srv/in"}})"));
    EXPECT_EQ(importRequest->path, "/srv/in");

    auto codeRequest = std::make_shared<PermissionCodeRequestData>();
    LPCRequestData codeEnvelope(codeRequest);
    ASSERT_TRUE(codeEnvelope.Parse(R"({"method":"getPermCode","data":{"url":"/Orbit/v1/a","Method":1}})"));
    EXPECT_EQ(codeRequest->url, "/Orbit/v1/a");
    EXPECT_EQ(codeRequest->method, 1);
    EXPECT_TRUE(codeRequest->presentKeys.empty());
}

}  // namespace
