// The framework's log store as the log viewer reaches it: the search over the stored entries, and
// the log viewer's typed requests through the communication layer over a real IPC link to an
// in-process host, the store loaded through the gateway.
#include "host/LogStore.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CommonMethod/HTTPOverIpcBridge.h"
#include "InProcessHost.h"
#include "JSONStruct/ErrorCodeText.h"
#include "JSONStruct/RootedJsonString.h"
#include "courier/Courier.h"
#include "courier/CourierRoutes.h"
#include "courier/LogViewerComm.h"
#include "ipcbridge/IpcBridge.h"
#include "ipcbridge/IpcSettings.h"
#include "keel/Error.h"

namespace {

// Entries "<n>": time "2026-01-0<n> 10:00:00", and the other fields as given.
const char kStore[] = R"({
  "logDataList": [
    {"time": "2026-01-01 10:00:00", "userName": "admin", "mainType": "Operation Log", "logType": "Login",
     "deviceName": "Door 1", "detailInfo": "d1", "pictureFileGUID": "PIC1"},
    {"time": "2026-01-02 10:00:00", "userName": "guard", "mainType": "System Log", "logType": "Start",
     "deviceName": "Door 2", "detailInfo": "d2"},
    {"time": "2026-01-03 10:00:00", "userName": "admin", "mainType": "操作日志", "logType": "Logout",
     "deviceName": "Door 1", "detailInfo": "d3", "videoFileGUID": "CLIP3"},
    {"time": "2026-01-04 10:00:00", "userName": "admin", "mainType": "Alarm Log", "logType": "Alarm",
     "deviceName": "Door 3", "detailInfo": "d4"}
  ],
  "userInfoList": [{"guid": "U1", "sname": "admin"}, {"guid": "U2", "sname": "guard"}],
  "DateTimeFormat": {"DateFormat": "yyyy-MM-dd", "TimeFormat": "HH:mm:ss"},
  "localFileList": [{"type": 0, "guid": "PIC1", "path": "/captures/pic1.jpg"},
                    {"type": 1, "guid": "CLIP3", "path": "/videos/clip3.mp4"}]
})";

std::vector<std::string> detailsOf(const protocol::LogFilterConditionSupportedData& result)
{
    std::vector<std::string> details;
    for (const protocol::LogData& log : result.logDataList) {
        details.push_back(log.detailInfo);
    }
    return details;
}

protocol::LogCodition condition(int logType)
{
    protocol::LogCodition out;
    out.isQuery = true;
    out.logQueryCondition.logType = logType;
    return out;
}

TEST(LogStore, SearchesByQueryThenColumnFiltersThenSortsAndPages)
{
    frameworkhost::CLogStore store;
    std::string error;
    ASSERT_TRUE(store.load(kStore, error)) << error;

    struct Case {
        const char* name;
        protocol::LogCodition condition;
        std::vector<std::string> details;
        int total;
    };
    std::vector<Case> cases;
    cases.push_back({"both kinds, store order; other main types never match", condition(3), {"d1", "d2", "d3"}, 3});
    cases.push_back({"system logs only", condition(1), {"d2"}, 1});
    cases.push_back({"operation logs in either language", condition(2), {"d1", "d3"}, 2});
    cases.push_back({"no kind chosen", condition(0), {}, 0});
    {
        protocol::LogCodition c = condition(3);
        c.logQueryCondition.userGUIDList = {"U2"};
        cases.push_back({"one user by guid", c, {"d2"}, 1});
    }
    {
        protocol::LogCodition c = condition(3);
        c.logQueryCondition.beginTime = "2026-01-02 00:00:00";
        c.logQueryCondition.endTime = "2026-01-02 23:59:59";
        cases.push_back({"a time range", c, {"d2"}, 1});
    }
    {
        // The window sends ISO times ("T" between date and time); the entries' are written with a blank.
        protocol::LogCodition c = condition(3);
        c.logQueryCondition.beginTime = "2026-01-02T00:00:00";
        c.logQueryCondition.endTime = "2026-01-03T09:59:59";
        cases.push_back({"a time range in ISO form, the first day included", c, {"d2"}, 1});
    }
    {
        protocol::LogCodition c = condition(3);
        c.logFilterCondition.deviceNameList = {"Door 1"};
        cases.push_back({"a column filter", c, {"d1", "d3"}, 2});
    }
    {
        protocol::LogCodition c = condition(3);
        c.logFilterCondition.sortRole = "subType";
        c.logFilterCondition.descending = true;
        cases.push_back({"sorted by the log type, descending", c, {"d2", "d3", "d1"}, 3});
    }
    {
        protocol::LogCodition c = condition(3);
        c.logFilterCondition.pageSize = 2;
        c.logFilterCondition.pageNo = 2;
        cases.push_back({"the second page of two", c, {"d3"}, 3});
    }
    for (const Case& c : cases) {
        const protocol::LogFilterConditionSupportedData result = store.search(c.condition);
        EXPECT_EQ(detailsOf(result), c.details) << c.name;
        EXPECT_EQ(result.total, c.total) << c.name;
    }

    // The offered values come from the query's matches, before the column filters.
    protocol::LogCodition filtered = condition(3);
    filtered.logFilterCondition.userNameList = {"guard"};
    const protocol::LogFilterConditionSupported offered = store.search(filtered).logFilterConditionSupported;
    EXPECT_EQ(offered.userNameList, (std::vector<std::string>{"admin", "guard"}));
    EXPECT_EQ(offered.deviceNameList, (std::vector<std::string>{"Door 1", "Door 2"}));
}

// A store of 40 entries: "e<n>" in detailInfo, time "2026-01-<day> 10:<n>:00" with day 1 for n < 20 and
// day 2 from then on, user "admin" or "guard" (every third), system or operation log (odd, even),
// device "Door <n % 4>".
std::string manyEntries()
{
    std::string list;
    for (int n = 0; n < 40; ++n) {
        char entry[320];
        std::snprintf(entry, sizeof(entry),
                      R"(%s{"time": "2026-01-0%d 10:%02d:00", "userName": "%s", "mainType": "%s", "logType": "Login",)"
                      R"( "deviceName": "Door %d", "detailInfo": "e%d"})",
                      n == 0 ? "" : ",", n < 20 ? 1 : 2, n, n % 3 == 0 ? "guard" : "admin",
                      n % 2 == 0 ? "Operation Log" : "System Log", n % 4, n);
        list += entry;
    }
    return R"({"userInfoList": [{"guid": "U1", "sname": "admin"}, {"guid": "U2", "sname": "guard"}],)"
           R"( "logDataList": [)" + list + "]}";
}

// What the log viewer sends for a page change: the last query, the new page, the fixed sort and no lists.
protocol::LogCodition pageChange(const protocol::LogCodition& search, int pageSize, int pageNo)
{
    protocol::LogCodition out;
    out.logQueryCondition = search.logQueryCondition;
    out.logFilterCondition.pageSize = pageSize;
    out.logFilterCondition.pageNo = pageNo;
    out.logFilterCondition.pageChangeOnly = true;
    out.logFilterCondition.sortRole = "time";
    out.logFilterCondition.descending = true;
    return out;
}

TEST(LogStore, APageChangeAndTheBackupGoByTheViewersLastSearch)
{
    frameworkhost::CLogStore store;
    std::string error;
    ASSERT_TRUE(store.load(manyEntries(), error)) << error;

    // Operation logs of the second day, of the admin, on doors 0 and 2, sorted by detail ascending.
    protocol::LogCodition filter = condition(2);
    filter.isQuery = false;
    filter.logQueryCondition.beginTime = "2026-01-02T00:00:00";
    filter.logQueryCondition.userGUIDList = {"U1"};
    filter.logFilterCondition.deviceNameList = {"Door 0", "Door 2"};
    filter.logFilterCondition.sortRole = "detail";
    filter.logFilterCondition.pageSize = 3;
    filter.logFilterCondition.pageNo = 1;
    const std::vector<std::string> all = {"e20", "e22", "e26", "e28", "e32", "e34", "e38"};

    const protocol::LogFilterConditionSupportedData first = store.search(filter, "Log.C");
    EXPECT_EQ(detailsOf(first), (std::vector<std::string>{"e20", "e22", "e26"}));
    EXPECT_EQ(first.total, 7);
    EXPECT_EQ(first.logFilterConditionSupported.deviceNameList, (std::vector<std::string>{"Door 0", "Door 2"}));

    // Another viewer's search changes nothing of this one's.
    store.search(condition(3), "Other.C");

    struct Case {
        const char* name;
        int pageSize;
        int pageNo;
        std::vector<std::string> details;
    };
    const Case pages[] = {
        {"the second page", 3, 2, {"e28", "e32", "e34"}},
        {"the last page", 3, 3, {"e38"}},
        {"past the last page", 3, 4, {}},
        {"another page size", 5, 2, {"e34", "e38"}},
        {"every entry", 0, 0, all},
    };
    for (const Case& c : pages) {
        const protocol::LogFilterConditionSupportedData page = store.search(pageChange(filter, c.pageSize, c.pageNo),
                                                                            "Log.C");
        EXPECT_EQ(detailsOf(page), c.details) << c.name;
        EXPECT_EQ(page.total, 7) << c.name;
        EXPECT_EQ(page.pageNo, c.pageNo) << c.name;
        // The viewer reads no offered values from a page change, so none are sent.
        EXPECT_TRUE(page.logFilterConditionSupported.deviceNameList.empty()) << c.name;
        EXPECT_TRUE(page.logFilterConditionSupported.detailList.empty()) << c.name;
    }
    EXPECT_EQ(detailsOf(store.backup("Log.C")), all);
    EXPECT_EQ(store.backup("Log.C").total, 7);

    // An entry added meanwhile that matches is found by the next page change and the backup.
    protocol::LogData added;
    added.time = "2026-01-02 11:00:00";
    added.userName = "admin";
    added.mainType = "Operation Log";
    added.deviceName = "Door 2";
    added.detailInfo = "e39a";
    ASSERT_TRUE(store.add(added));
    EXPECT_EQ(detailsOf(store.search(pageChange(filter, 3, 3), "Log.C")), (std::vector<std::string>{"e38", "e39a"}));
    EXPECT_EQ(store.backup("Log.C").total, 8);

    // A new search replaces the kept conditions; a viewer that never searched backs up every entry.
    store.search(condition(1), "Log.C");
    EXPECT_EQ(store.backup("Log.C").total, 20);
    EXPECT_EQ(store.backup("Never.C").total, 41);
}

// The offered values stay complete whatever the column filters and the sort (the log viewer sends
// the ticked ones back as its accepted list), follow the query part and the entries, and keep
// every text as it is, quotes, backslashes and control characters included.
TEST(LogStore, TheOfferedValuesFollowTheQueryPartAndTheEntriesOnly)
{
    frameworkhost::CLogStore store;
    std::string error;
    ASSERT_TRUE(store.load(manyEntries(), error)) << error;
    const auto detail = [&store](const std::string& text, const char* time) {
        protocol::LogData entry;
        entry.time = time;
        entry.userName = "admin";
        entry.mainType = "Operation Log";
        entry.deviceName = "Door 9";
        entry.detailInfo = text;
        ASSERT_TRUE(store.add(entry));
    };
    const std::string odd = "a \"quote\", a back\\slash,\ta tab and 门禁";
    detail(odd, "2026-01-03 10:00:00");

    protocol::LogCodition search = condition(2);
    const std::vector<std::string> devices = {"Door 0", "Door 2", "Door 9"};
    const protocol::LogFilterConditionSupported offered = store.search(search, "Log.C").logFilterConditionSupported;
    EXPECT_EQ(offered.deviceNameList, devices);
    ASSERT_EQ(offered.detailList.size(), 21u);
    EXPECT_EQ(offered.detailList.front(), odd);
    EXPECT_TRUE(std::is_sorted(offered.detailList.begin(), offered.detailList.end()));

    protocol::LogCodition filtered = search;
    filtered.logFilterCondition.deviceNameList = {"Door 9"};
    filtered.logFilterCondition.detailList = {odd};
    filtered.logFilterCondition.sortRole = "detail";
    const protocol::LogFilterConditionSupportedData narrowed = store.search(filtered, "Log.C");
    EXPECT_EQ(detailsOf(narrowed), std::vector<std::string>{odd});
    EXPECT_EQ(narrowed.logFilterConditionSupported.detailList, offered.detailList) << "a filter narrows no list";
    EXPECT_EQ(narrowed.logFilterConditionSupported.deviceNameList, devices);

    detail("zz new", "2026-01-03 11:00:00");
    EXPECT_EQ(store.search(filtered, "Log.C").logFilterConditionSupported.detailList.back(), "zz new")
        << "an entry added since is offered";

    protocol::LogCodition firstDay = search;
    firstDay.logQueryCondition.endTime = "2026-01-01T23:59:59";
    const protocol::LogFilterConditionSupported ofFirstDay =
        store.search(firstDay, "Log.C").logFilterConditionSupported;
    EXPECT_EQ(ofFirstDay.detailList.size(), 10u);
    EXPECT_EQ(ofFirstDay.deviceNameList, (std::vector<std::string>{"Door 0", "Door 2"}));
}

TEST(LogStore, ALoadReplacesOnlyThePartsItGives)
{
    frameworkhost::CLogStore store;
    std::string error;
    ASSERT_TRUE(store.load(kStore, error));
    ASSERT_TRUE(store.load(R"({"userInfoList": []})", error));
    EXPECT_TRUE(store.users().userInfoList.empty());
    EXPECT_EQ(store.backup().logDataList.size(), 4u);
    EXPECT_EQ(store.dateTimeFormat().dateTimeFormat.DateFormat, "yyyy-MM-dd");
    // Brackets, braces and quotes inside texts are texts; an empty list empties the entries.
    ASSERT_TRUE(store.load(R"({"logDataList": [{"detailInfo": "]}\"{[,"}, {"detailInfo": "b"}] })", error)) << error;
    EXPECT_EQ(detailsOf(store.backup()), (std::vector<std::string>{"]}\"{[,", "b"}));
    ASSERT_TRUE(store.load(R"({"logDataList": []})", error)) << error;
    EXPECT_EQ(store.backup().total, 0);
}

// A body that is not one JSON object of the store's members is refused whole with a reason, even
// where its first members were sound, and the store keeps what it held.
TEST(LogStore, ABadBodyIsRefusedWholeAndChangesNothing)
{
    const struct {
        const char* name;
        const char* body;
    } kBad[] = {
        {"empty", ""},
        {"a list", "[]"},
        {"no JSON", "not json"},
        {"unclosed object", R"({"userInfoList": [])"},
        {"a comma missing between members", R"({"userInfoList": [] "DateTimeFormat": {}})"},
        {"a key without a colon", R"({"userInfoList" []})"},
        {"a bad member value", R"({"userInfoList": [}, "logDataList": []})"},
        {"an entry list that is no list", R"({"userInfoList": [], "logDataList": {}})"},
        {"the entry list twice", R"({"logDataList": [], "logDataList": []})"},
        {"a trailing comma in the list", R"({"userInfoList": [], "logDataList": [{"detailInfo": "a"}, ]})"},
        {"a comma missing between entries", R"({"logDataList": [{"detailInfo": "a"} {"detailInfo": "b"}]})"},
        {"an unclosed text", R"({"logDataList": [{"detailInfo": "a]}]})"},
        {"mismatched brackets in an entry", R"({"logDataList": [{"detailInfo": [1}]})"},
        {"a bad scalar entry", R"({"logDataList": [tru]})"},
        {"text after the object", R"({"logDataList": [{"detailInfo": "a"}]} x)"},
    };
    frameworkhost::CLogStore store;
    std::string error;
    ASSERT_TRUE(store.load(kStore, error));
    for (const auto& bad : kBad) {
        error.clear();
        EXPECT_FALSE(store.load(bad.body, error)) << bad.name;
        EXPECT_FALSE(error.empty()) << bad.name;
    }
    EXPECT_EQ(detailsOf(store.backup()), (std::vector<std::string>{"d1", "d2", "d3", "d4"}));
    EXPECT_EQ(store.users().userInfoList.size(), 2u);
}

TEST(LogStore, AFileIsLoadedLikeABodyAndABadOneChangesNothing)
{
    const support::Folder folder;
    const std::string good = folder("/logs.json");
    const std::string bad = folder("/bad.json");
    std::ofstream(good) << kStore;
    std::ofstream(bad) << "[1]";
    frameworkhost::CLogStore store;
    std::string error;
    ASSERT_TRUE(store.loadFile(good, error)) << error;
    EXPECT_EQ(detailsOf(store.backup()), (std::vector<std::string>{"d1", "d2", "d3", "d4"}));
    for (const std::string& path : {bad, folder("/missing.json"), folder()}) {
        error.clear();
        EXPECT_FALSE(store.loadFile(path, error)) << path;
        EXPECT_FALSE(error.empty()) << path;
    }
    EXPECT_EQ(store.backup().logDataList.size(), 4u);
}

// ---- through the communication layer ------------------------------------------------------

class HostLogRequestsConcurrency : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(host_.started);
        ASSERT_TRUE(ipcbridge::Init(std::string("Log.C_") + hosttest::kToken, false));
        ASSERT_TRUE(ipcbridge::ConnectToServer(ipcbridge::LogViewerServerName()));
        ASSERT_TRUE(courier::CourierInit({new comm_method::CHTTPOverIpcBridge(), nullptr}));
    }
    void TearDown() override
    {
        courier::CourierUnInit();
        ipcbridge::Uninit();
    }

    hosttest::InProcessHost host_;
    std::optional<hosttest::GatewayClient>& gateway_ = host_.gateway;
};

TEST_F(HostLogRequestsConcurrency, TheLogViewersRequestsAreAnsweredFromTheLoadedStore)
{
    // Before anything is loaded: empty answers, and no file.
    protocol::UserInfoListData users;
    EXPECT_TRUE(courier::CGetAllUserBasicInfoComm::request(users));
    EXPECT_TRUE(users.userInfoList.empty());
    protocol::LocalFile clip;
    clip.type = 1;
    clip.guid = "CLIP3";
    protocol::LocalFileResultData file;
    EXPECT_FALSE(courier::CLocalFileComm::request(file, clip));
    EXPECT_EQ(protocol::ErrorCode2Str(Keel::Error::GetLastError()), "60-7");

    const httplib::Result loaded = gateway_->send("POST", "/host/logs", kStore);
    ASSERT_TRUE(loaded);
    ASSERT_EQ(loaded->status, 200) << loaded->body;
    EXPECT_EQ(gateway_->send("POST", "/host/logs", "[1]")->status, 400);

    protocol::LogCodition search = condition(2);
    search.logQueryCondition.beginTime = "2026-01-01 00:00:00";
    search.logFilterCondition.pageSize = 1;
    search.logFilterCondition.pageNo = 2;
    search.logFilterCondition.deviceNameList = {"Door 1", "门 \"2\"\\"};
    protocol::LogFilterConditionSupportedData page;
    ASSERT_TRUE(courier::CSearchFilterLogsComm::request(page, search));
    // The condition reached the framework as it was sent.
    const std::string searchUrl = courier::route(courier::RequestKind::SearchFilterLogs).path;
    std::string received;
    const protocol::JsonPtr events = gateway_->getJson("/host/events");
    for (const cJSON* event : hosttest::elements(events.get())) {
        if (hosttest::text(event, "kind") == "request" && hosttest::text(event, "url") == searchUrl) {
            received = hosttest::text(event, "body");
        }
    }
    const protocol::JsonPtr sent(cJSON_Parse(protocol::ToRootedJsonString(search, "logCodition").c_str()));
    const protocol::JsonPtr arrived(cJSON_Parse(received.c_str()));
    EXPECT_TRUE(cJSON_Compare(sent.get(), arrived.get(), true)) << received;
    EXPECT_EQ(detailsOf(page), std::vector<std::string>{"d3"});
    EXPECT_EQ(page.total, 2);
    EXPECT_EQ(page.pageNo, 2);
    EXPECT_EQ(page.logDataList.at(0).videoFileGUID, "CLIP3");
    EXPECT_EQ(page.logFilterConditionSupported.mainTypeList, (std::vector<std::string>{"Operation Log", "操作日志"}));

    // The backup holds every entry of that search, not only its page.
    protocol::LogFilterConditionSupportedData backup;
    ASSERT_TRUE(courier::CLogBackupComm::request(backup));
    EXPECT_EQ(detailsOf(backup), (std::vector<std::string>{"d1", "d3"}));

    ASSERT_TRUE(courier::CGetAllUserBasicInfoComm::request(users));
    ASSERT_EQ(users.userInfoList.size(), 2u);
    EXPECT_EQ(users.userInfoList[1].guid, "U2");
    EXPECT_EQ(users.userInfoList[1].sname, "guard");

    protocol::DateTimeFormatData formats;
    ASSERT_TRUE(courier::CGetDateTimeFormat::request(formats));
    EXPECT_EQ(formats.dateTimeFormat.DateFormat, "yyyy-MM-dd");
    EXPECT_EQ(formats.dateTimeFormat.TimeFormat, "HH:mm:ss");

    ASSERT_TRUE(courier::CLocalFileComm::request(file, clip));
    EXPECT_EQ(file.localFileResult.path, "/videos/clip3.mp4");
    protocol::LocalFile wrongType = clip;
    wrongType.type = 0;  // the clip's guid names no capture
    protocol::LocalFileResultData none;
    EXPECT_FALSE(courier::CLocalFileComm::request(none, wrongType));
    EXPECT_TRUE(none.localFileResult.path.empty());
}

// A component's operation-log code, sent as the client's log delegate sends it, becomes an
// "Operation Log" entry of the signed-in user that the next search finds.
TEST_F(HostLogRequestsConcurrency, AnOperationLogCodeBecomesAnEntryTheNextSearchFinds)
{
    ASSERT_EQ(gateway_->send("POST", "/host/logs", kStore)->status, 200);
    protocol::LogCodition search = condition(2);
    protocol::LogFilterConditionSupportedData found;
    ASSERT_TRUE(courier::CSearchFilterLogsComm::request(found, search));
    ASSERT_EQ(found.total, 2);

    ipcbridge::tag_LPCNotifyData notify;
    notify.text1 = "0";
    notify.body = R"({"method": "operationLog", "data": {"code": 1300}})";
    ASSERT_TRUE(ipcbridge::Notify(notify));
    ASSERT_TRUE(support::eventually([&] {
        return courier::CSearchFilterLogsComm::request(found, search) && found.total == 3;
    }));
    const protocol::LogData& entry = found.logDataList.back();
    EXPECT_EQ(entry.mainType, "Operation Log");
    EXPECT_EQ(entry.logType, "Log Search");
    EXPECT_EQ(entry.detailInfo, "Log Search (1300)");
    EXPECT_EQ(entry.userName, "admin");  // the first user of the store
    ASSERT_EQ(entry.time.size(), 19u) << entry.time;
    EXPECT_EQ(entry.time[10], ' ');

    // Another notification, or a code that is no whole number in range, adds nothing.
    for (const char* body : {R"({"method": "other", "data": {"code": 1400}})",
                             R"({"method": "operationLog", "data": {"code": "1400"}})",
                             R"({"method": "operationLog", "data": {"code": 1e300}})",
                             R"({"method": "operationLog", "data": {"code": -2147483649}})",
                             R"({"method": "operationLog", "data": {"code": 1300.5}})"}) {
        notify.body = body;
        ASSERT_TRUE(ipcbridge::Notify(notify));
    }
    notify.body = R"({"method": "operationLog", "data": {"code": 1400}})";
    ASSERT_TRUE(ipcbridge::Notify(notify));
    ASSERT_TRUE(support::eventually([&] {
        return courier::CSearchFilterLogsComm::request(found, search) && found.total >= 4;
    }));
    EXPECT_EQ(found.total, 4);
    EXPECT_EQ(found.logDataList.back().logType, "Log Backup");
}

}  // namespace
