// Appointments and visitor records through the real framework-host and the real VisitorService:
// what a client sends to the gateway, what it gets back, and what the service's database holds,
// also after the service was killed in the middle of a stream of additions.
#include <atomic>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <map>
#include <mutex>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "JSONStruct/AppointmentRecords.h"
#include "JSONStruct/PermissionRecords.h"
#include "JSONStruct/VisitorRecordRecords.h"
#include "RouteTestKit.h"
#include "ServiceRun.h"
#include "support/Patience.h"

namespace {

using handlertest::Reply;
using hosttest::GatewayClient;
using hosttest::HostProcess;
using hosttest::Installation;
using namespace servicetest;

const std::string kVisitorRoutes = "/Orbit/v1/visitorManagement/";
const std::string kAppointmentRoute = kVisitorRoutes + "visitor/appointment";
const std::string kAppointmentPage = kVisitorRoutes + "visitor/appointmentByCondition";
const std::string kVisitorRecord = kVisitorRoutes + "visitor/visitorRecord";
const std::string kErrorRecord = kVisitorRoutes + "visitor/visitorErrorRecord/";
const std::string kDownloadFailed = kVisitorRoutes + "visitor/visitorDownLoadFaildRecord";

const char kNotFound[] = "Input Parameters Is Invalid.appointment not found";

// The day of every visit added here, far ahead: a service that starts signs off the appointments
// whose leave time lies before its day, and deletes them, so a day that has passed would empty the
// list after a restart.
const std::string kVisitDay = "2096-12-16";

// The reply text of a request with the "method" header `method`; "" (a failure) without one.
std::string call(const GatewayClient& gateway, const std::string& method, const std::string& url,
                 const std::string& body = "")
{
    const httplib::Result result = gateway.send("POST", url, body, {{"X-Method", method}});
    if (!result || result->status != 200) {
        ADD_FAILURE() << method << " " << url << " got no reply";
        return std::string();
    }
    return result->body;
}

// {"addAppointment": {"appointmentList": [{"name": <name>, ...}, ...]}} on kVisitDay.
std::string addBody(const std::vector<std::string>& names)
{
    std::string list;
    for (const std::string& name : names) {
        list += (list.empty() ? "" : ", ") + std::string(R"({"name": ")") + name +
                R"(", "visitExpectTime": ")" + kVisitDay + R"(T09:30:00+08:00", "leaveExpectTime": ")" + kVisitDay +
                R"(T18:00:00+08:00"})";
    }
    return R"({"addAppointment": {"appointmentList": [)" + list + "]}}";
}

std::string deleteBody(const std::string& id)
{
    return R"({"deleteAppointment": {"appointmentIDList": [")" + id + R"("]}})";
}

std::vector<protocol::AddAppointmentResult> add(const GatewayClient& gateway, const std::vector<std::string>& names)
{
    const Reply answer(call(gateway, "POST", kAppointmentRoute, addBody(names)));
    EXPECT_EQ(answer.code, "0-0") << answer.msg;
    return answer.dataAs<protocol::AddAppointmentResultListData>().addAppointmentResultList;
}

protocol::QueryVisitorRecordResultList visitorRecords(const GatewayClient& gateway, const std::string& condition)
{
    const Reply answer(
        call(gateway, "POST_GET", kVisitorRecord, R"({"queryVisitorRecordCondition": {)" + condition + "}}"));
    EXPECT_EQ(answer.code, "0-0") << answer.msg;
    return answer.dataAs<protocol::QueryVisitorRecordResultListData>().queryVisitorRecordResultList;
}

std::set<std::string> idsOfAllAppointments(const GatewayClient& gateway)
{
    const Reply answer(call(gateway, "POST_GET", kAppointmentRoute));
    EXPECT_EQ(answer.code, "0-0");
    std::set<std::string> ids;
    for (const auto& result : answer.dataAs<protocol::QueryAppointmentResultList>().appointmentResultList) {
        ids.insert(result.appointmentID);
    }
    return ids;
}

class AppointmentServiceConcurrency : public ::testing::Test {
protected:
    Installation installation_;
    std::string root_ = userDataRoot(installation_.usersDir());
};

TEST_F(AppointmentServiceConcurrency, AppointmentsAndVisitorRecordsAreServedEndToEnd)
{
    std::optional<HostProcess> host(std::in_place, installation_, hostArgs(installation_, support::kPatienceMs));
    std::optional<GatewayClient> client(std::in_place, installation_.runtimeDir());
    ASSERT_TRUE(serviceUp(*client));
    const GatewayClient& gateway = *client;

    // Two appointments in one request: two GUIDs, two different four-digit codes.
    const auto two = add(gateway, {"First", "Second"});
    ASSERT_EQ(two.size(), 2u);
    for (const auto& result : two) {
        EXPECT_TRUE(std::regex_match(result.guid, std::regex("[0-9A-F]{32}"))) << result.guid;
        EXPECT_TRUE(std::regex_match(result.code, std::regex("[0-9]{4}"))) << result.code;
    }
    EXPECT_NE(two[0].guid, two[1].guid);
    EXPECT_NE(two[0].code, two[1].code);
    EXPECT_EQ(idsOfAllAppointments(gateway), (std::set<std::string>{two[0].guid, two[1].guid}));

    // 25 in all: the third page of ten holds five.
    std::vector<std::string> more;
    for (int i = 0; i < 23; ++i) {
        more.push_back("Page-" + std::to_string(100 + i));
    }
    ASSERT_EQ(add(gateway, more).size(), 23u);
    const Reply page(call(gateway, "POST_GET", kAppointmentPage,
                          R"({"queryAppointmentResultCondition": {"pageNo": 3, "pageSize": 10}})"));
    const auto third = page.dataAs<protocol::QueryAppointmentResultList>();
    EXPECT_EQ(third.appointmentResultList.size(), 5u);
    EXPECT_EQ(third.total, 25);
    EXPECT_EQ(third.pageNo, 3);

    // Visitor records: a filtered page and its total.
    const auto records =
        visitorRecords(gateway, R"("name": "Page-", "State": "notRegister", "pageNo": 2, "pageSize": 10)");
    EXPECT_EQ(records.total, 23);
    EXPECT_EQ(records.visitorRecordResultList.size(), 10u);
    for (const auto& record : records.visitorRecordResultList) {
        EXPECT_EQ(record.visitorName.rfind("Page-", 0), 0u) << record.visitorName;
        EXPECT_EQ(record.appointmentLeaveTime.substr(0, 10), kVisitDay) << "listed as a plain local time";
    }
    EXPECT_EQ(visitorRecords(gateway, R"("State": "registered", "pageNo": 1, "pageSize": 10)").total, 0);

    // The database file is the service's alone while it runs; between two starts the first visitor
    // registers at a terminal, the second one's download fails, and a trigger refuses one name.
    EXPECT_EQ(disconnect(gateway, root_), std::optional<int>(1));
    {
        Database database(root_);
        ASSERT_TRUE(database.execute("UPDATE VisitorRecord SET RegisterStatus = 'registered', State = 1, "
                                     "CardNo = '1000000001' WHERE VisitorRecordID = ?",
                                     {two[0].guid}));
        ASSERT_TRUE(
            database.execute("UPDATE VisitorRecord SET DownloadResult = 2 WHERE VisitorRecordID = ?", {two[1].guid}));
        ASSERT_TRUE(database.execute("INSERT INTO FailStatusRecord (VisitorRecordID, DeviceGuid, FailType, "
                                     "ErrorCode, DownloadType) VALUES (?, 'door-device', 1, '23-6109', 1)",
                                     {two[1].guid}));
        ASSERT_TRUE(database.execute("CREATE TRIGGER Refuse BEFORE INSERT ON Appointment WHEN NEW.Name = "
                                     "'Refused' BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    }
    client.reset();
    host.reset();
    host.emplace(installation_, hostArgs(installation_, support::kPatienceMs));
    client.emplace(installation_.runtimeDir());
    ASSERT_TRUE(serviceUp(gateway));

    // The registered visitor; a modification puts the record back to "notRegister".
    EXPECT_EQ(visitorRecords(gateway, R"("State": "registered", "pageNo": 1, "pageSize": 10)").total, 1);
    const Reply modified(call(gateway, "POST", kAppointmentRoute + "/" + two[0].guid,
                              R"({"modifyAppointment": {"name": "First again"}})"));
    EXPECT_EQ(modified.code, "0-0") << modified.msg;
    const auto again = visitorRecords(gateway, R"("name": "First again", "pageNo": 1, "pageSize": 10)");
    ASSERT_EQ(again.visitorRecordResultList.size(), 1u);
    EXPECT_EQ(again.visitorRecordResultList[0].registerStatus, "notRegister");
    EXPECT_EQ(again.visitorRecordResultList[0].authCode, two[0].code) << "the code stays";

    // A download failure stored on a controller that neither holds nor should hold the visitor is
    // compared at the start and goes: the visitor's failures and the failed list are empty.
    EXPECT_TRUE(support::eventually([&] {
        const Reply failures(call(gateway, "POST_GET", kErrorRecord + two[1].guid));
        return failures.dataAs<protocol::VisitorErrorRecordResponseData>()
            .visitorErrorRecordResponse.visitorErrorRecordList.empty();
    }));
    EXPECT_TRUE(support::eventually([&] {
        const Reply failed(call(gateway, "POST_GET", kDownloadFailed));
        return failed.dataAs<protocol::QueryVisitorRecordResultListData>()
            .queryVisitorRecordResultList.visitorRecordResultList.empty();
    }));

    // Deleted: gone with its visitor record; a second delete finds nothing.
    EXPECT_EQ(Reply(call(gateway, "POST_DELETE", kAppointmentRoute, deleteBody(two[1].guid))).code, "0-0");
    EXPECT_EQ(idsOfAllAppointments(gateway).count(two[1].guid), 0u);
    EXPECT_EQ(visitorRecords(gateway, R"("name": "Second", "pageNo": 1, "pageSize": 10)").total, 0);

    // Errors: unknown ids, bodies that are not the route's record, a write the database refuses.
    const std::string unknown(32, 'F');
    struct Row {
        const char* name;
        const char* method;
        std::string url;
        std::string body;
        const char* code;
        std::string msg;
    };
    const Row rows[] = {
        {"modify unknown", "POST", kAppointmentRoute + "/" + unknown, R"({"modifyAppointment": {"name": "x"}})", "31-3",
         kNotFound},
        {"delete deleted", "POST_DELETE", kAppointmentRoute, deleteBody(two[1].guid), "31-3", kNotFound},
        {"add not JSON", "POST", kAppointmentRoute, "{", "31-7", "Parse Json Failed."},
        {"modify other record", "POST", kAppointmentRoute + "/" + two[0].guid, R"({"addAppointment": {}})", "31-7",
         "Parse Json Failed."},
        {"page not JSON", "POST_GET", kAppointmentPage, "[", "31-7", "Parse Json Failed."},
        {"visitor records empty", "POST_GET", kVisitorRecord, "", "31-7", "Parse Json Failed."},
        {"delete empty", "POST_DELETE", kAppointmentRoute, "", "31-7", "Parse Json Failed."},
    };
    for (const Row& row : rows) {
        const Reply answer(call(gateway, row.method, row.url, row.body));
        EXPECT_EQ(answer.code, row.code) << row.name;
        EXPECT_EQ(answer.msg, row.msg) << row.name;
    }
    const Reply refused(call(gateway, "POST", kAppointmentRoute, addBody({"Refused"})));
    EXPECT_EQ(refused.code, "0-5");
    EXPECT_EQ(refused.msg, "Save Test Failed.");
    EXPECT_EQ(refused.data, nullptr);
    EXPECT_EQ(visitorRecords(gateway, R"("name": "Refused", "pageNo": 1, "pageSize": 10)").total, 0)
        << "its visitor record was not kept either";
    EXPECT_EQ(idsOfAllAppointments(gateway).size(), 24u);

    EXPECT_EQ(disconnect(gateway, root_, 2), std::optional<int>(1));
}

// With every code but one held by a stored appointment when the service starts, the one free code
// goes to an addition, comes back when that appointment is deleted, and is handed out again.
TEST_F(AppointmentServiceConcurrency, ADeletedAppointmentsCodeIsHandedOutAgain)
{
    {
        // The first start makes the database.
        HostProcess host(installation_, hostArgs(installation_, support::kPatienceMs));
        GatewayClient gateway(installation_.runtimeDir());
        ASSERT_TRUE(serviceUp(gateway));
        EXPECT_EQ(disconnect(gateway, root_), std::optional<int>(1));
    }
    {
        Database database(root_);
        ASSERT_TRUE(database.execute("BEGIN"));
        for (int code = 0; code < 10000; ++code) {
            if (code != 42) {
                char text[8];
                std::snprintf(text, sizeof(text), "%04d", code);
                ASSERT_TRUE(database.execute("INSERT INTO Appointment (AppointmentID, AuthCode) VALUES (?, ?)",
                                             {"held" + std::to_string(code), text}));
            }
        }
        ASSERT_TRUE(database.execute("COMMIT"));
    }
    HostProcess host(installation_, hostArgs(installation_, support::kPatienceMs));
    GatewayClient client(installation_.runtimeDir());
    ASSERT_TRUE(serviceUp(client));

    const auto first = add(client, {"First"});
    ASSERT_EQ(first.at(0).code, "0042");
    EXPECT_EQ(add(client, {"No code left"}).at(0).code, "");
    EXPECT_EQ(Reply(call(client, "POST_DELETE", kAppointmentRoute, deleteBody(first[0].guid))).code, "0-0");
    EXPECT_EQ(add(client, {"Second"}).at(0).code, "0042");
    EXPECT_EQ(Reply(call(client, "POST_DELETE", kAppointmentRoute, deleteBody(first[0].guid))).msg, kNotFound);
    EXPECT_EQ(add(client, {"Third"}).at(0).code, "") << "a second delete freed nothing";
    EXPECT_EQ(disconnect(client, root_, 2), std::optional<int>(1));
}

// The service is killed (SIGKILL) while clients keep adding appointments; after a restart every
// addition that was answered is there, with its visitor record.
TEST_F(AppointmentServiceConcurrency, EveryAnsweredAdditionSurvivesAKill)
{
    const std::map<std::string, std::string> env = {{"VS_IPC_DIR", installation_.runtimeDir()},
                                                    {"VS_PUBLIC_USERS_DIR", installation_.usersDir()}};
    // A short reply time-out: the additions in flight when the service dies get theirs soon.
    HostProcess host(installation_, bareHostArgs(installation_, 5000));
    GatewayClient gateway(installation_.runtimeDir());
    auto service = startService(env, installation_.dir() + "/service.out");
    ASSERT_TRUE(serviceUp(gateway));

    constexpr int kClients = 4;
    constexpr size_t kAnsweredBeforeTheKill = 40;
    std::mutex mutex;
    std::condition_variable enough;
    std::vector<std::string> answered;  // guarded by mutex
    std::atomic<bool> stop{false};
    std::vector<std::thread> clients;
    for (int client = 0; client < kClients; ++client) {
        clients.emplace_back([&, client] {
            for (int i = 0; !stop.load(); ++i) {
                const std::string name = "Stream-" + std::to_string(client) + "-" + std::to_string(i);
                const httplib::Result result = gateway.send("POST", kAppointmentRoute, addBody({name}));
                if (!result || result->status != 200 || member(result->body, "code") != "0-0") {
                    continue;  // not answered, or not stored: nothing to expect
                }
                const Reply answer(result->body);
                const auto added = answer.dataAs<protocol::AddAppointmentResultListData>().addAppointmentResultList;
                std::lock_guard<std::mutex> lock(mutex);
                for (const auto& one : added) {
                    answered.push_back(one.guid);
                }
                enough.notify_all();
            }
        });
    }
    {
        std::unique_lock<std::mutex> lock(mutex);
        EXPECT_TRUE(
            enough.wait_for(lock, support::kPatience, [&] { return answered.size() >= kAnsweredBeforeTheKill; }));
    }
    service->signal(SIGKILL);
    EXPECT_EQ(service->waitExit(), std::nullopt) << "ended by the signal";
    stop = true;
    for (std::thread& client : clients) {
        client.join();
    }

    service = startService(env, installation_.dir() + "/service-again.out");
    ASSERT_TRUE(serviceUp(gateway, 2));
    const std::set<std::string> stored = idsOfAllAppointments(gateway);
    const auto records = visitorRecords(gateway, R"("name": "Stream-", "pageNo": 1, "pageSize": 1000)");
    std::set<std::string> withRecord;
    for (const auto& record : records.visitorRecordResultList) {
        withRecord.insert(record.guid);
    }
    std::lock_guard<std::mutex> lock(mutex);
    ASSERT_GE(answered.size(), kAnsweredBeforeTheKill);
    ASSERT_LT(answered.size(), 1000u) << "the record page below must hold them all";
    for (const std::string& id : answered) {
        EXPECT_EQ(stored.count(id), 1u) << id << " was answered but is not stored";
        EXPECT_EQ(withRecord.count(id), 1u) << id << " has no visitor record";
    }
    EXPECT_EQ(stored.size(), withRecord.size()) << "no appointment without its record, nor the other way round";
    service->signal(SIGTERM);
    EXPECT_EQ(service->waitExit(), std::optional<int>(1));
}

}  // namespace
