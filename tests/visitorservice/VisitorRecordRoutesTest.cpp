#include "Logic/VisitorRecordLogic.h"

#include <gtest/gtest.h>

#include "keel/LogCapture.h"

#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "DatabaseSession/PageBounds.h"
#include "JSONStruct/HTTP.h"
#include "JSONStruct/PermissionRecords.h"
#include "JSONStruct/VisitorRecordRecords.h"
#include "Logic/AccessDownload/VisitorAccessDownloadManager.h"
#include "Logic/PermissionLogic.h"
#include "RouteTestKit.h"

namespace {

using handlertest::insertRow;
using handlertest::Reply;

visitorserver::CVisitorRecordLogic& recordLogic()
{
    return Keel::CSingleton<visitorserver::CVisitorRecordLogic>::Instance();
}

// The service runs in a zone 8 hours east of UTC while a test lives, so that listed times are
// fixed texts.
class VisitorRecordRoutes : public handlertest::RouteTest {
protected:
    void SetUp() override
    {
        handlertest::RouteTest::SetUp();
        const char* zone = getenv("TZ");
        savedZone_ = zone != nullptr ? std::make_unique<std::string>(zone) : nullptr;
        setenv("TZ", "<+08>-8", 1);
        tzset();
    }
    void TearDown() override
    {
        if (savedZone_) {
            setenv("TZ", savedZone_->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }

private:
    std::unique_ptr<std::string> savedZone_;
};

// Stores a visitor record: its id, name and the other columns given.
void storeRecord(const std::string& id, const std::string& name,
                 std::vector<std::pair<std::string, RowKit::CSQLite3Param>> columns = {})
{
    columns.push_back({"VisitorRecordID", id});
    columns.push_back({"Name", name});
    insertRow("VisitorRecord", columns);
}

protocol::QueryVisitorRecordResultList listOf(const std::string& reply)
{
    const Reply answer(reply);
    EXPECT_EQ(answer.code, "0-0");
    EXPECT_EQ(answer.msg, "");
    return answer.dataAs<protocol::QueryVisitorRecordResultListData>().queryVisitorRecordResultList;
}

protocol::QueryVisitorRecordResultList query(const std::string& condition)
{
    std::string reply;
    recordLogic().queryVisitorRecord(reply, R"({"queryVisitorRecordCondition": {)" + condition + "}}");
    return listOf(reply);
}

std::map<std::string, protocol::VisitorRecordResult> byGuid(const protocol::QueryVisitorRecordResultList& list)
{
    std::map<std::string, protocol::VisitorRecordResult> results;
    for (const auto& result : list.visitorRecordResultList) {
        results[result.guid] = result;
    }
    return results;
}

std::set<std::string> namesOf(const protocol::QueryVisitorRecordResultList& list)
{
    std::set<std::string> names;
    for (const auto& result : list.visitorRecordResultList) {
        names.insert(result.visitorName);
    }
    return names;
}

TEST_F(VisitorRecordRoutes, ARecordIsListedWithLocalTimesItsGroupsByNameAndItsCardOnlyWithCredentials)
{
    insertRow("VisitAccessGroup", {{"AccessGroupGuid", "G1"}, {"GroupName", "Lobby"}, {"DefaultGroup", 0}});
    storeRecord("R1", "O'Neil",
                {{"Gender", 1}, {"Phone", "138"}, {"State", 1}, {"CardNo", "1000000005"}, {"ORCodeEnabled", 0},
                 {"AuthType", ""}, {"VisitTime", "2026-12-16T09:30:00+08:00"},
                 {"LeaveTime", "2026-12-16T05:00:00-05:00"}, {"AppointmentVisitTime", "not a time"},
                 {"AppointmentLeaveTime", ""}, {"VisitReasonID", "R-9"}, {"VisitReason", "meeting"},
                 {"ReceptionistID", "E7"}, {"ReceptionistName", "Zhang"}, {"ReceptionistDepartment", "R&D/Lab"},
                 {"AccessGroupGuid", "G1;;G-gone"}, {"AccompanyingPersonnelNumber", 2}, {"IdentityType", 3},
                 {"IdentityCode", "ID-1"}, {"PlateCode", "A-1"}, {"Company", "Acme"}, {"Belongings", "bag"},
                 {"Address", "1 Road"}, {"Remark", "r"}, {"AuthCode", "0042"}, {"RegisterType", "appointment"},
                 {"RegisterStatus", "registered"}, {"DownloadResult", 2}});
    storeRecord("R2", "QR visitor",
                {{"CardNo", "1000000006"}, {"ORCodeEnabled", 1}, {"VisitTime", "2026-12-16T01:30:00Z"},
                 {"LeaveTime", "1969-12-31T23:59:59Z"}});
    storeRecord("R3", "Card visitor",
                {{"CardNo", "1000000007"}, {"AuthType", "1"}, {"AppointmentVisitTime", "2026-12-16 09:30"},
                 {"AppointmentLeaveTime", "2026-12-16T10:00Z"}});

    const auto list = query(R"("State": "All", "pageNo": 1, "pageSize": 20)");
    EXPECT_EQ(list.total, 3);
    EXPECT_EQ(list.pageNo, 1);
    EXPECT_EQ(list.pageSize, 20);
    auto results = byGuid(list);
    ASSERT_EQ(results.size(), 3u);

    const auto& r1 = results["R1"];
    EXPECT_EQ(r1.visitorName, "O'Neil");
    EXPECT_EQ(r1.gender, 1);
    EXPECT_EQ(r1.phone, "138");
    EXPECT_EQ(r1.cardNo, "") << "no QR code and no credentials: the card stays hidden";
    EXPECT_EQ(r1.visitTime, "2026-12-16 09:30:00");
    EXPECT_EQ(r1.leaveTime, "2026-12-16 18:00:00") << "another offset, shown in local time";
    EXPECT_EQ(r1.appointmentVisitTime, "") << "a text that names no time";
    EXPECT_EQ(r1.appointmentLeaveTime, "");
    EXPECT_EQ(r1.visitReasonID, "R-9");
    EXPECT_EQ(r1.visitReasonName, "meeting") << "the stored reason text";
    EXPECT_EQ(r1.orgPath, "R&D/Lab") << "the receptionist's department";
    EXPECT_EQ(r1.receptionistID, "E7");
    EXPECT_EQ(r1.receptionistName, "Zhang");
    ASSERT_EQ(r1.visitGroupList.size(), 2u) << "empty pieces dropped";
    EXPECT_EQ(r1.visitGroupList[0].visitGroupGuid, "G1");
    EXPECT_EQ(r1.visitGroupList[0].visitGroupName, "Lobby");
    EXPECT_EQ(r1.visitGroupList[1].visitGroupGuid, "G-gone");
    EXPECT_EQ(r1.visitGroupList[1].visitGroupName, "");
    EXPECT_EQ(r1.accompanyingPersonnelNumber, 2);
    EXPECT_EQ(r1.identityType, 3);
    EXPECT_EQ(r1.identityCode, "ID-1");
    EXPECT_EQ(r1.plateCode, "A-1");
    EXPECT_EQ(r1.company, "Acme");
    EXPECT_EQ(r1.belongings, "bag");
    EXPECT_EQ(r1.address, "1 Road");
    EXPECT_EQ(r1.remark, "r");
    EXPECT_EQ(r1.state, 1);
    EXPECT_EQ(r1.orCodeEnabled, 0);
    EXPECT_EQ(r1.authCode, "0042");
    EXPECT_EQ(r1.registerType, "appointment");
    EXPECT_EQ(r1.registerStatus, "registered");
    EXPECT_EQ(r1.downloadResult, 2);

    EXPECT_EQ(results["R2"].cardNo, "1000000006") << "QR code enabled";
    EXPECT_EQ(results["R2"].visitTime, "2026-12-16 09:30:00");
    EXPECT_EQ(results["R2"].leaveTime, "") << "a time before 1970 converts to a negative value";
    EXPECT_TRUE(results["R2"].visitGroupList.empty());
    EXPECT_EQ(results["R3"].cardNo, "1000000007") << "credentials of its own";
    EXPECT_EQ(results["R3"].appointmentVisitTime, "2026-12-16 09:30:00") << "local, a blank, no seconds";
    EXPECT_EQ(results["R3"].appointmentLeaveTime, "2026-12-16 18:00:00") << "UTC without seconds";
}

TEST_F(VisitorRecordRoutes, TheConditionFiltersThePageAndTheTotalAlike)
{
    storeRecord("A", "Li Lei", {{"RegisterStatus", "registered"}, {"VisitTime", "2026-12-16T09:00:00+08:00"},
                                {"LeaveTime", "2026-12-16T17:00:00+08:00"}});
    storeRecord("B", "Ali", {{"RegisterStatus", "notRegister"}, {"VisitTime", "2026-12-17T09:00:00+08:00"},
                             {"LeaveTime", "2026-12-18T17:00:00+08:00"}});
    storeRecord("C", "Wang", {{"RegisterStatus", "signOff"}, {"VisitTime", "2026-12-18T09:00:00+08:00"},
                              {"LeaveTime", "2026-12-18T10:00:00+08:00"}});
    struct Row {
        const char* name;
        std::string condition;
        std::set<std::string> expected;
    };
    const Row rows[] = {
        {"no condition", "", {"Li Lei", "Ali", "Wang"}},
        {"status All", R"("State": "All")", {"Li Lei", "Ali", "Wang"}},
        {"one status", R"("State": "registered")", {"Li Lei"}},
        {"name anywhere, any case", R"("name": "LI")", {"Li Lei", "Ali"}},
        {"name with a quote", R"("name": "Li' OR '1'='1")", {}},
        {"visit range",
         R"("visitBeginTime": "2026-12-17T00:00:00+08:00", "visitEndTime": "2026-12-18T23:59:59")",
         {"Ali", "Wang"}},
        {"leave range",
         R"("leaveBeginTime": "2026-12-18T00:00:00+08:00", "leaveEndTime": "2026-12-18T12:00:00")",
         {"Wang"}},
        {"visit range without its end", R"("visitBeginTime": "2026-12-18T00:00:00+08:00")",
         {"Li Lei", "Ali", "Wang"}},
        {"status and name", R"("State": "notRegister", "name": "li")", {"Ali"}},
    };
    for (const Row& row : rows) {
        const std::string paging = std::string(R"("pageNo": 1, "pageSize": 10)") + (row.condition.empty() ? "" : ", ");
        const auto list = query(paging + row.condition);
        EXPECT_EQ(namesOf(list), row.expected) << row.name;
        EXPECT_EQ(list.total, static_cast<int>(row.expected.size())) << row.name;
    }
}

TEST_F(VisitorRecordRoutes, PagesHoldAtMostPageSizeRecordsWhileTheTotalCountsAllMatches)
{
    for (int i = 0; i < 25; ++i) {
        storeRecord("ID" + std::to_string(i), "Visitor " + std::to_string(i));
    }
    std::set<std::string> seen;
    for (int pageNo : {1, 2}) {
        const auto page = query(R"("pageNo": )" + std::to_string(pageNo) + R"(, "pageSize": 20)");
        EXPECT_EQ(page.total, 25);
        EXPECT_EQ(page.pageNo, pageNo);
        EXPECT_EQ(page.pageSize, 20);
        EXPECT_EQ(page.visitorRecordResultList.size(), pageNo == 1 ? 20u : 5u);
        for (const auto& result : page.visitorRecordResultList) {
            EXPECT_TRUE(seen.insert(result.guid).second) << result.guid << " on two pages";
        }
    }
    EXPECT_EQ(seen.size(), 25u);

    // Page numbers below 1 read page 1; page sizes are cut to 0..1000. The reply gives what was read.
    struct Row {
        int pageNo;
        int pageSize;
        size_t rows;
        int readPageNo;
        int readPageSize;
    };
    for (const Row& row : {Row{0, 20, 20, 1, 20}, Row{-7, 20, 20, 1, 20}, Row{1, -1, 0, 1, 0},
                           Row{1, 5000, 25, 1, visitorserver::kMaxPageSize}}) {
        const auto page =
            query(R"("pageNo": )" + std::to_string(row.pageNo) + R"(, "pageSize": )" + std::to_string(row.pageSize));
        EXPECT_EQ(page.visitorRecordResultList.size(), row.rows) << row.pageNo << " " << row.pageSize;
        EXPECT_EQ(page.pageNo, row.readPageNo) << row.pageNo << " " << row.pageSize;
        EXPECT_EQ(page.pageSize, row.readPageSize) << row.pageNo << " " << row.pageSize;
        EXPECT_EQ(page.total, 25);
    }
}

TEST_F(VisitorRecordRoutes, ConditionThatIsNotTheRecordIsAnsweredParseFailed)
{
    storeRecord("A", "Li Lei");
    for (const char* body : {"", "{", R"({"queryAppointmentResultCondition": {"pageNo": 1}})"}) {
        std::string reply;
        recordLogic().queryVisitorRecord(reply, body);
        const Reply answer(reply);
        EXPECT_EQ(answer.code, "31-7") << body;
        EXPECT_EQ(answer.msg, "Parse Json Failed.") << body;
        EXPECT_EQ(answer.data, nullptr) << body;
    }
}

TEST_F(VisitorRecordRoutes, DownloadFailedListHoldsTheRecordsThatFailedOnSomeOrAllDevices)
{
    for (int result = 0; result <= 3; ++result) {
        storeRecord("D" + std::to_string(result), "Result " + std::to_string(result),
                    {{"DownloadResult", result}, {"VisitTime", "2026-12-16T09:30:00+08:00"}});
    }
    std::string reply;
    recordLogic().queryDownloadFailedRecord(reply);
    const auto list = listOf(reply);
    EXPECT_EQ(list.total, 2);
    EXPECT_EQ(list.pageNo, 0);
    EXPECT_EQ(list.pageSize, 0);
    auto results = byGuid(list);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results["D2"].downloadResult, 2);
    EXPECT_EQ(results["D3"].downloadResult, 3);
    EXPECT_EQ(results["D3"].visitTime, "2026-12-16 09:30:00") << "listed like the visitor records";
}

TEST_F(VisitorRecordRoutes, ErrorRecordsAreTheStoredFailuresOfThePathsRecord)
{
    const std::string record(32, 'A');
    insertRow("FailStatusRecord", {{"VisitorRecordID", record}, {"DeviceGuid", "dev-1"}, {"FailType", 1},
                                   {"ErrorCode", "23-6109"}, {"DownloadType", 1}});
    insertRow("FailStatusRecord", {{"VisitorRecordID", record}, {"DeviceGuid", "dev'2"}, {"FailType", 3},
                                   {"ErrorCode", "60-13001"}, {"DownloadType", 0}});
    insertRow("FailStatusRecord", {{"VisitorRecordID", std::string(32, 'B')}, {"DeviceGuid", "dev-1"},
                                   {"FailType", 0}, {"ErrorCode", "1-1"}, {"DownloadType", 1}});

    std::string reply;
    recordLogic().queryVisitorErrorRecord(reply, record);
    Reply answer(reply);
    EXPECT_EQ(answer.code, "0-0");
    auto failures =
        answer.dataAs<protocol::VisitorErrorRecordResponseData>().visitorErrorRecordResponse.visitorErrorRecordList;
    ASSERT_EQ(failures.size(), 2u);
    std::sort(failures.begin(), failures.end(),
              [](const auto& a, const auto& b) { return a.deviceGuid < b.deviceGuid; });
    EXPECT_EQ(failures[0].deviceGuid, "dev'2");
    EXPECT_EQ(failures[0].failType, 3);
    EXPECT_EQ(failures[0].errorCode, "60-13001");
    EXPECT_EQ(failures[1].deviceGuid, "dev-1");
    EXPECT_EQ(failures[1].failType, 1);
    EXPECT_EQ(failures[1].errorCode, "23-6109");
    for (const auto& failure : failures) {
        EXPECT_EQ(failure.visitorRecordID, "") << "the record's id is not repeated";
    }

    recordLogic().queryVisitorErrorRecord(reply, std::string(32, 'C'));
    const Reply none(reply);
    EXPECT_EQ(none.code, "0-0");
    const cJSON* response = cJSON_GetObjectItemCaseSensitive(none.data, "VisitorErrorRecordResponse");
    const cJSON* list = cJSON_GetObjectItemCaseSensitive(response, "VisitorErrorRecordList");
    ASSERT_TRUE(cJSON_IsArray(list)) << reply;
    EXPECT_EQ(cJSON_GetArraySize(list), 0);
}

// The download manager's thread is stopped while a test counts what the route queued, and
// started again afterwards with the test's items dropped.
class PermissionRoute : public handlertest::RouteTest {
protected:
    void SetUp() override
    {
        handlertest::RouteTest::SetUp();
        downloads.stop();
    }
    void TearDown() override
    {
        downloads.stop();
        downloads.start();
    }

    visitorserver::VisitorAccessDownloadManager& downloads =
        Keel::CSingleton<visitorserver::VisitorAccessDownloadManager>::Instance();
};

TEST_F(PermissionRoute, EveryListedRecordIsAskedForAndTheReplyDoesNotWaitForTheLanes)
{
    auto& permissions = Keel::CSingleton<visitorserver::CPermissionLogic>::Instance();
    Keel::LogCapture log;
    const auto asked = [&log] {
        size_t n = 0;
        for (const Keel::LogRecord& line : log.records()) {
            n += line.message.rfind("Download of visitor record [", 0) == 0 ? 1 : 0;
        }
        return n;
    };

    std::string reply;
    permissions.downloadPermission(
        reply, R"({"downloadPermissionInfo": {"visitorRecordList": ["R1", "R2", "no-such-record"]}})");
    EXPECT_EQ(reply, protocol::ReturnData().ToJson()) << "0-0 without data";
    EXPECT_EQ(asked(), 3u) << "each id is asked for";

    for (const char* body : {"", "[", R"({"deleteAppointment": {"appointmentIDList": ["R1"]}})"}) {
        permissions.downloadPermission(reply, body);
        const Reply answer(reply);
        EXPECT_EQ(answer.code, "31-7") << body;
        EXPECT_EQ(answer.msg, "Parse Json Failed.") << body;
    }
    EXPECT_EQ(asked(), 3u) << "nothing asked for a body that is not the record";
}

}  // namespace
