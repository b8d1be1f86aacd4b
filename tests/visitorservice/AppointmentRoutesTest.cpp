#include "Logic/AppointmentLogic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "Communication/Cmd/LpcCmd.h"
#include "Communication/LpcInterface.h"
#include "DatabaseSession/AppointmentSession.h"
#include "DatabaseSession/DatabaseConn.h"
#include "DatabaseSession/PageBounds.h"
#include "JSONStruct/AppointmentRecords.h"
#include "JSONStruct/HTTP.h"
#include "RouteTestKit.h"
#include "keel/TimeUtil.h"

namespace {

using handlertest::columnOf;
using handlertest::insertRow;
using handlertest::Reply;
using handlertest::rowCount;

visitorserver::CAppointmentLogic& appointmentLogic()
{
    return Keel::CSingleton<visitorserver::CAppointmentLogic>::Instance();
}

const char kFullAppointment[] = R"({
    "name": "O'Neil", "gender": 1, "phone": "13800000001",
    "visitExpectTime": "2026-12-16T09:30:00+08:00", "leaveExpectTime": "2026-12-16T18:00:00+08:00",
    "visitReasonID": "R1", "visitReason": "meeting", "receptionistID": "E7", "receptionistName": "Zhang",
    "receptionistDepartment": "R&D", "accessPointGroup": "G1;G2", "accompanyingPersonnelNumber": 2,
    "identityType": 3, "identityCode": "ID-1", "plateCode": "A-123", "Company": "Acme",
    "belongings": "laptop", "address": "1 Road", "remark": "x'); DROP TABLE Appointment; --"})";

// Adds the appointments (JSON objects joined with ",") and gives the reply's results.
std::vector<protocol::AddAppointmentResult> add(const std::string& appointments)
{
    std::string reply;
    appointmentLogic().addAppointment(reply, R"({"addAppointment": {"appointmentList": [)" + appointments + "]}}");
    const Reply answer(reply);
    EXPECT_EQ(answer.code, "0-0");
    return answer.dataAs<protocol::AddAppointmentResultListData>().addAppointmentResultList;
}

protocol::QueryAppointmentResultList queryPage(int pageNo, int pageSize)
{
    std::string reply;
    appointmentLogic().queryAppointmentByCondition(
        reply, R"({"queryAppointmentResultCondition": {"pageNo": )" + std::to_string(pageNo) +
                   R"(, "pageSize": )" + std::to_string(pageSize) + "}}");
    const Reply answer(reply);
    EXPECT_EQ(answer.code, "0-0");
    return answer.dataAs<protocol::QueryAppointmentResultList>();
}

std::string storedAppointment(const std::string& id, const char* column)
{
    return columnOf("Appointment", "AppointmentID", id, column);
}

std::string visitorRecord(const std::string& id, const char* column)
{
    return columnOf("VisitorRecord", "VisitorRecordID", id, column);
}

std::string now()
{
    return Keel::TimeUtil::TimeT2LocalTimeStrISO(time(nullptr));
}

std::string deleteBody(const std::vector<std::string>& ids)
{
    std::string list;
    for (const std::string& id : ids) {
        list += (list.empty() ? "\"" : ", \"") + id + "\"";
    }
    return R"({"deleteAppointment": {"appointmentIDList": [)" + list + "]}}";
}

// The answer to a modification or deletion of an id without an appointment.
std::string notFound()
{
    return visitorserver::makeReturnString({{31, 3}, "Input Parameters Is Invalid.appointment not found"});
}

std::string fourDigits(int code)
{
    char text[8];
    std::snprintf(text, sizeof(text), "%04d", code);
    return text;
}

class AppointmentRoutes : public handlertest::RouteTest {};

TEST_F(AppointmentRoutes, AddStoresEachAppointmentAndItsVisitorRecordUnderANewGuidAndCode)
{
    const std::string before = now();
    const auto results = add(std::string(kFullAppointment) + R"(, {"name": "Li"})");
    const std::string after = now();

    ASSERT_EQ(results.size(), 2u);
    const std::regex guid("[0-9A-F]{32}");
    const std::regex code("[0-9]{4}");
    for (const auto& result : results) {
        EXPECT_TRUE(std::regex_match(result.guid, guid)) << result.guid;
        EXPECT_TRUE(std::regex_match(result.code, code)) << result.code;
        EXPECT_EQ(result.msg, "");
        EXPECT_EQ(storedAppointment(result.guid, "AuthCode"), result.code);
        EXPECT_EQ(visitorRecord(result.guid, "AuthCode"), result.code);
        EXPECT_EQ(visitorRecord(result.guid, "EmployeeNo"), std::to_string(1000000000 + std::stoi(result.code)));
        EXPECT_EQ(visitorRecord(result.guid, "RegisterType"), "appointment");
        EXPECT_EQ(visitorRecord(result.guid, "RegisterStatus"), "notRegister");
        EXPECT_EQ(visitorRecord(result.guid, "State"), "0");
        EXPECT_EQ(visitorRecord(result.guid, "DownloadResult"), "0");
        const std::string updated = visitorRecord(result.guid, "UpdateTime");
        EXPECT_LE(before, updated);
        EXPECT_LE(updated, after);
        EXPECT_EQ(visitorRecord(result.guid, "BookingMadeTime"), updated) << "the moment the booking was made";
    }
    EXPECT_NE(results[0].guid, results[1].guid);
    EXPECT_NE(results[0].code, results[1].code);
    EXPECT_EQ(storedAppointment(results[1].guid, "Name"), "Li") << "results in request order";

    const std::string& id = results[0].guid;
    const std::vector<std::pair<const char*, const char*>> stored = {
        {"Name", "O'Neil"}, {"Gender", "1"}, {"Phone", "13800000001"},
        {"VisitExpectTime", "2026-12-16T09:30:00+08:00"}, {"LeaveExpectTime", "2026-12-16T18:00:00+08:00"},
        {"VisitReasonID", "R1"}, {"VisitReason", "meeting"}, {"ReceptionistID", "E7"},
        {"ReceptionistName", "Zhang"}, {"ReceptionistDepartment", "R&D"}, {"AccessPointGroupID", "G1;G2"},
        {"AccompanyingPersonnelNumber", "2"}, {"IdentityType", "3"}, {"IdentityCode", "ID-1"},
        {"PlateCode", "A-123"}, {"Company", "Acme"}, {"Belongings", "laptop"}, {"Address", "1 Road"},
        {"Remark", "x'); DROP TABLE Appointment; --"}};
    for (const auto& column : stored) {
        EXPECT_EQ(storedAppointment(id, column.first), column.second) << column.first;
    }
    const std::vector<std::pair<const char*, const char*>> record = {
        {"Name", "O'Neil"}, {"Gender", "1"}, {"Phone", "13800000001"},
        {"AppointmentVisitTime", "2026-12-16T09:30:00+08:00"}, {"AppointmentLeaveTime", "2026-12-16T18:00:00+08:00"},
        {"VisitTime", ""}, {"LeaveTime", ""}, {"VisitReasonID", "R1"}, {"VisitReason", "meeting"},
        {"ReceptionistID", "E7"}, {"ReceptionistName", "Zhang"}, {"ReceptionistDepartment", "R&D"},
        {"AccessGroupGuid", "G1;G2"}, {"AccompanyingPersonnelNumber", "2"},
        {"IdentityType", "0"},  // the appointment's identity type is not carried over
        {"IdentityCode", "ID-1"}, {"PlateCode", "A-123"}, {"Company", "Acme"}, {"Belongings", "laptop"},
        {"Address", "1 Road"}, {"Remark", "x'); DROP TABLE Appointment; --"}, {"CardNo", ""}, {"Uuid", ""}};
    for (const auto& column : record) {
        EXPECT_EQ(visitorRecord(id, column.first), column.second) << column.first;
    }
}

TEST_F(AppointmentRoutes, AddWithoutAppointmentsStoresNothing)
{
    std::string reply;
    appointmentLogic().addAppointment(reply, R"({"addAppointment": {"appointmentList": []}})");
    const Reply answer(reply);
    EXPECT_EQ(answer.code, "0-0");
    EXPECT_EQ(answer.msg, "");
    ASSERT_NE(answer.data, nullptr);
    const cJSON* list = cJSON_GetObjectItemCaseSensitive(answer.data, "addAppointmentResultList");
    ASSERT_TRUE(cJSON_IsArray(list)) << "the empty list is written";
    EXPECT_EQ(cJSON_GetArraySize(list), 0);
    EXPECT_EQ(rowCount("Appointment"), 0);
    EXPECT_EQ(rowCount("VisitorRecord"), 0);
}

TEST_F(AppointmentRoutes, BodyThatIsNotTheRoutesRecordIsAnsweredParseFailedAndChangesNothing)
{
    const std::string id = add(R"({"name": "Kept"})").at(0).guid;
    const std::string guid(32, 'A');
    struct Row {
        const char* name;
        std::function<void(std::string&, const std::string&)> operation;
    };
    const Row operations[] = {
        {"add", [](std::string& r, const std::string& b) { appointmentLogic().addAppointment(r, b); }},
        {"page", [](std::string& r, const std::string& b) { appointmentLogic().queryAppointmentByCondition(r, b); }},
        {"modify", [&](std::string& r, const std::string& b) { appointmentLogic().modifyAppointment(r, b, id); }},
        {"delete", [](std::string& r, const std::string& b) { appointmentLogic().deleteAppointment(r, b); }},
    };
    for (const Row& operation : operations) {
        for (const char* body : {"", "not json", R"({"someOtherRecord": {"name": "x"}})", "[1, 2]"}) {
            std::string reply;
            operation.operation(reply, body);
            const Reply answer(reply);
            EXPECT_EQ(answer.code, "31-7") << operation.name << " with " << body;
            EXPECT_EQ(answer.msg, "Parse Json Failed.") << operation.name << " with " << body;
            EXPECT_EQ(answer.data, nullptr) << operation.name << " with " << body;
        }
    }
    EXPECT_EQ(rowCount("Appointment"), 1);
    EXPECT_EQ(rowCount("VisitorRecord"), 1);
    EXPECT_EQ(storedAppointment(id, "Name"), "Kept");
    EXPECT_EQ(visitorRecord(id, "Name"), "Kept");
}

TEST_F(AppointmentRoutes, ListingAllGivesEveryAppointmentWithTheNameOfItsVisitReason)
{
    insertRow("VisitReason", {{"VisitReasonID", "R1"}, {"Name", "Interview"}});
    const auto added = add(std::string(kFullAppointment) + R"(, {"name": "Li", "visitReasonID": "R-removed",
        "visitReason": "stale text"}, {"name": "Wu"})");
    ASSERT_EQ(added.size(), 3u);

    std::string reply;
    appointmentLogic().queryAppointment(reply);
    const Reply answer(reply);
    EXPECT_EQ(answer.code, "0-0");
    const auto list = answer.dataAs<protocol::QueryAppointmentResultList>();
    EXPECT_EQ(list.total, 0);
    EXPECT_EQ(list.pageNo, 0);
    EXPECT_EQ(list.pageSize, 0);
    ASSERT_EQ(list.appointmentResultList.size(), 3u);
    for (const auto& result : list.appointmentResultList) {
        if (result.appointmentID == added[0].guid) {
            EXPECT_EQ(result.visitorName, "O'Neil");
            EXPECT_EQ(result.gender, 1);
            EXPECT_EQ(result.visitExpectTime, "2026-12-16T09:30:00+08:00");
            EXPECT_EQ(result.leaveExpectTime, "2026-12-16T18:00:00+08:00");
            EXPECT_EQ(result.visitReasonID, "R1");
            EXPECT_EQ(result.visitReasonName, "Interview") << "from table VisitReason, not the stored text";
            EXPECT_EQ(result.receptionistDepartment, "R&D");
            EXPECT_EQ(result.visitGroupGuid, "G1;G2");
            EXPECT_EQ(result.accompanyingPersonnelNumber, 2);
            EXPECT_EQ(result.identityType, 3);
            EXPECT_EQ(result.company, "Acme");
            EXPECT_EQ(result.remark, "x'); DROP TABLE Appointment; --");
            EXPECT_EQ(result.authCode, added[0].code);
        } else if (result.appointmentID == added[1].guid) {
            EXPECT_EQ(result.visitReasonName, "") << "a reason no longer in the table has no name";
        } else {
            EXPECT_EQ(result.appointmentID, added[2].guid);
            EXPECT_EQ(result.authCode, added[2].code);
        }
    }
}

// Each element of the list of all appointments is the text the record engine prints for it, its
// numbers read back as they were stored, whatever their sign or size.
TEST_F(AppointmentRoutes, ListingAllPrintsEachElementAsTheRecordEngineDoes)
{
    const struct {
        const char* name;
        int32_t gender;
        int32_t accompanying;
        int32_t identityType;
    } cases[] = {
        {"zeros", 0, 0, 0},
        {"one digit each", 2, 7, 1},
        {"negative", -1, -35, -2147483647 - 1},
        {"largest", 2147483647, 1000000, 99},
    };
    ASSERT_TRUE(handlertest::database().execute("DELETE FROM Appointment"));
    for (const auto& c : cases) {
        insertRow("Appointment", {{"AppointmentID", c.name}, {"Gender", c.gender},
                                  {"AccompanyingPersonnelNumber", c.accompanying}, {"IdentityType", c.identityType}});
    }

    std::string reply;
    appointmentLogic().queryAppointment(reply);
    const Reply answer(reply);
    ASSERT_EQ(answer.code, "0-0");
    const auto list = answer.dataAs<protocol::QueryAppointmentResultList>();
    ASSERT_EQ(list.appointmentResultList.size(), std::size(cases));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto listed = std::find_if(list.appointmentResultList.begin(), list.appointmentResultList.end(),
                                         [&](const auto& result) { return result.appointmentID == c.name; });
        ASSERT_NE(listed, list.appointmentResultList.end());
        EXPECT_EQ(listed->gender, c.gender);
        EXPECT_EQ(listed->accompanyingPersonnelNumber, c.accompanying);
        EXPECT_EQ(listed->identityType, c.identityType);
        const protocol::JsonPtr engine(listed->ToJson());
        char* printed = cJSON_PrintUnformatted(engine.get());
        ASSERT_NE(printed, nullptr);
        EXPECT_NE(reply.find(printed), std::string::npos) << printed;
        cJSON_free(printed);
    }
}

TEST_F(AppointmentRoutes, PagesSplitTheTableAndReportItsWholeCount)
{
    std::string twelve;
    for (int i = 0; i < 12; ++i) {
        twelve += (i == 0 ? "" : ",") + std::string(R"({"name": "V)") + std::to_string(i) + "\"}";
    }
    const auto added = add(twelve);
    ASSERT_EQ(added.size(), 12u);

    std::set<std::string> seen;
    for (int pageNo : {1, 2}) {
        const auto page = queryPage(pageNo, 10);
        EXPECT_EQ(page.total, 12);
        EXPECT_EQ(page.pageNo, pageNo);
        EXPECT_EQ(page.pageSize, 10);
        EXPECT_EQ(page.appointmentResultList.size(), pageNo == 1 ? 10u : 2u);
        for (const auto& result : page.appointmentResultList) {
            EXPECT_TRUE(seen.insert(result.appointmentID).second) << "listed on two pages";
        }
    }
    EXPECT_EQ(seen.size(), 12u);

    const auto beyond = queryPage(3, 10);
    EXPECT_TRUE(beyond.appointmentResultList.empty());
    EXPECT_EQ(beyond.total, 12);
    EXPECT_TRUE(queryPage(1, 0).appointmentResultList.empty());
}

TEST_F(AppointmentRoutes, ModifyRewritesTheAppointmentOfThePathAndResetsItsVisitorRecord)
{
    const auto added = add(std::string(kFullAppointment) + R"(, {"name": "Other"})");
    const std::string id = added[0].guid;
    const std::string other = added[1].guid;
    // The visitor has registered at a terminal and received permissions.
    ASSERT_TRUE(handlertest::database().execute(
        "UPDATE VisitorRecord SET RegisterStatus = 'registered', State = 1, EmployeeNo = '1000000777', "
        "CardNo = '1000000001', Uuid = 'terminal-uuid', VisitTime = '2026-12-16T09:31:00+08:00', "
        "LeaveTime = '2026-12-16T17:00:00+08:00', FaceImageUrl = 'pic://1', AuthType = '1,3', "
        "DownloadResult = 1, ImageSize = 5, ORCodeEnabled = 1, MasterVisitorUuid = 'm', "
        "BookingMadeTime = '2026-12-15T08:00:00+08:00' WHERE VisitorRecordID = ?",
        {id}));

    const std::string before = now();
    std::string reply;
    appointmentLogic().modifyAppointment(reply, R"({"modifyAppointment": {"guid": ")" + other + R"(", "name": "O'Hara",
        "gender": 2, "visitExpectTime": "2026-12-17T10:00:00+08:00", "leaveExpectTime": "2026-12-17T12:00:00+08:00",
        "accessPointGroup": "G3", "identityType": 4, "visitReason": "delivery"}})", id);
    EXPECT_EQ(reply, protocol::ReturnData().ToJson()) << "0-0 without data";

    EXPECT_EQ(storedAppointment(id, "Name"), "O'Hara");
    EXPECT_EQ(storedAppointment(id, "Gender"), "2");
    EXPECT_EQ(storedAppointment(id, "AccessPointGroupID"), "G3");
    EXPECT_EQ(storedAppointment(id, "IdentityType"), "4");
    EXPECT_EQ(storedAppointment(id, "Phone"), "") << "every column comes from the body";
    EXPECT_EQ(storedAppointment(id, "AuthCode"), added[0].code) << "the code stays";
    EXPECT_EQ(storedAppointment(other, "Name"), "Other") << "the body's guid names nothing";

    const std::vector<std::pair<const char*, std::string>> record = {
        {"Name", "O'Hara"}, {"Gender", "2"}, {"RegisterStatus", "notRegister"}, {"State", "0"},
        {"AppointmentVisitTime", "2026-12-17T10:00:00+08:00"}, {"AppointmentLeaveTime", "2026-12-17T12:00:00+08:00"},
        {"AccessGroupGuid", "G3"}, {"VisitReason", "delivery"}, {"IdentityType", "0"},
        // terminal data cleared
        {"VisitTime", ""}, {"EmployeeNo", ""}, {"CardNo", ""}, {"Uuid", ""}, {"FaceImageUrl", ""}, {"AuthType", ""},
        // kept as stored
        {"AuthCode", added[0].code}, {"LeaveTime", "2026-12-16T17:00:00+08:00"}, {"RegisterType", "appointment"},
        {"MasterVisitorUuid", "m"}, {"ORCodeEnabled", "1"}, {"DownloadResult", "1"}, {"ImageSize", "5"},
        {"BookingMadeTime", "2026-12-15T08:00:00+08:00"}};
    for (const auto& column : record) {
        EXPECT_EQ(visitorRecord(id, column.first), column.second) << column.first;
    }
    EXPECT_LE(before, visitorRecord(id, "UpdateTime"));
    EXPECT_EQ(visitorRecord(other, "Name"), "Other");

    // A visitor record without an appointment (a walk-in) is no appointment either.
    insertRow("VisitorRecord", {{"VisitorRecordID", std::string(32, 'E')}, {"Name", "Walk-in"}});
    for (const std::string& unknown : {std::string(32, 'F'), std::string(32, 'E')}) {
        appointmentLogic().modifyAppointment(reply, R"({"modifyAppointment": {"name": "Nobody"}})", unknown);
        EXPECT_EQ(reply, notFound()) << unknown;
    }
    EXPECT_EQ(rowCount("Appointment", "Name", "Nobody"), 0);
    EXPECT_EQ(rowCount("VisitorRecord", "Name", "Nobody"), 0);
}

TEST_F(AppointmentRoutes, DeleteRemovesTheListedAppointmentsAndTheirVisitorRecords)
{
    const auto added = add(R"({"name": "A"}, {"name": "B"}, {"name": "C"})");
    std::string reply;
    appointmentLogic().deleteAppointment(reply, deleteBody({added[0].guid, added[2].guid}));
    EXPECT_EQ(reply, protocol::ReturnData().ToJson()) << "0-0 without data";
    for (int i : {0, 2}) {
        EXPECT_EQ(rowCount("Appointment", "AppointmentID", added[i].guid), 0);
        EXPECT_EQ(rowCount("VisitorRecord", "VisitorRecordID", added[i].guid), 0);
    }
    EXPECT_EQ(storedAppointment(added[1].guid, "Name"), "B");
    EXPECT_EQ(visitorRecord(added[1].guid, "Name"), "B");

    // A list naming an id without an appointment (unknown, or deleted already) deletes nothing.
    for (const std::vector<std::string>& ids : {std::vector<std::string>{added[1].guid, "no-such-id"},
                                                std::vector<std::string>{added[0].guid}}) {
        appointmentLogic().deleteAppointment(reply, deleteBody(ids));
        EXPECT_EQ(reply, notFound()) << ids.back();
    }
    EXPECT_EQ(storedAppointment(added[1].guid, "Name"), "B");
    EXPECT_EQ(visitorRecord(added[1].guid, "Name"), "B");
}

// Every code but a few is held by a stored appointment, so the test sees where each code goes.
class AppointmentCodes : public AppointmentRoutes {
protected:
    // Every code free again for the tests that follow.
    void TearDown() override
    {
        ASSERT_TRUE(handlertest::database().execute("DELETE FROM Appointment"));
        ASSERT_TRUE(Keel::CSingleton<visitorserver::AppointmentManager>::Instance().initAuthCodePool());
    }

    // Stores an appointment row for every code but `free`, and rebuilds the pool from the table.
    void holdAllCodesBut(const std::set<int>& free)
    {
        const bool stored = visitorserver::CDatabaseConn::runBatch([&] {
            for (int code = 0; code < 10000; ++code) {
                if (free.count(code) == 0 &&
                    !handlertest::database().execute("INSERT INTO Appointment (AppointmentID, AuthCode) VALUES (?, ?)",
                                                     {"held" + std::to_string(code), fourDigits(code)})) {
                    return false;
                }
            }
            return true;
        });
        ASSERT_TRUE(stored);
        ASSERT_TRUE(Keel::CSingleton<visitorserver::AppointmentManager>::Instance().initAuthCodePool());
    }
};

TEST_F(AppointmentCodes, ADeletedCodeIsHandedOutAgainButADoubleDeleteNeverFreesItTwice)
{
    holdAllCodesBut({42});
    const auto first = add(R"({"name": "First"})");
    ASSERT_EQ(first.at(0).code, "0042");

    std::string reply;
    appointmentLogic().deleteAppointment(reply, deleteBody({first[0].guid}));
    EXPECT_EQ(Reply(reply).code, "0-0");
    const auto second = add(R"({"name": "Second"})");
    EXPECT_EQ(second.at(0).code, "0042") << "the deleted appointment's code is free again";

    appointmentLogic().deleteAppointment(reply, deleteBody({first[0].guid}));
    EXPECT_EQ(reply, notFound());
    EXPECT_EQ(add(R"({"name": "Third"})").at(0).code, "") << "0042 is Second's: a second delete freed nothing";
}

// A write that the database refuses: a trigger aborts it.
class RefusedWrite {
public:
    RefusedWrite(const std::string& when, const std::string& table)
    {
        EXPECT_TRUE(handlertest::database().execute("CREATE TEMP TRIGGER Refuse " + when + " ON " + table +
                                                    " BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    }
    ~RefusedWrite() { EXPECT_TRUE(handlertest::database().execute("DROP TRIGGER Refuse")); }
};

TEST_F(AppointmentCodes, AFailedWriteStoresNothingAnswersTheDatabaseFailureAndGivesItsCodesBack)
{
    holdAllCodesBut({7, 8});
    const auto kept = add(R"({"name": "Kept", "phone": "1"})");
    ASSERT_EQ(kept.size(), 1u);
    const std::string spare = kept[0].code == "0007" ? "0008" : "0007";
    const std::string notStored =
        visitorserver::makeReturnString({{0, 5}, "Save Test Failed."});

    struct Row {
        const char* name;
        const char* when;
        const char* table;
        std::function<void(std::string&)> operation;
    };
    const Row rows[] = {
        // The visitor records are stored, then the appointment is refused: the records go too.
        {"add", "BEFORE INSERT", "Appointment",
         [](std::string& r) {
             appointmentLogic().addAppointment(r, R"({"addAppointment": {"appointmentList": [{"name": "Lost"}]}})");
         }},
        {"modify", "BEFORE UPDATE", "VisitorRecord",
         [&](std::string& r) {
             appointmentLogic().modifyAppointment(r, R"({"modifyAppointment": {"name": "Lost"}})", kept[0].guid);
         }},
        {"delete", "BEFORE DELETE", "VisitorRecord",
         [&](std::string& r) { appointmentLogic().deleteAppointment(r, deleteBody({kept[0].guid})); }},
    };
    for (const Row& row : rows) {
        std::string reply;
        {
            RefusedWrite refused(row.when, row.table);
            row.operation(reply);
        }
        EXPECT_EQ(reply, notStored) << row.name;
        EXPECT_EQ(rowCount("Appointment", "Name", "Lost"), 0) << row.name;
        EXPECT_EQ(rowCount("VisitorRecord", "Name", "Lost"), 0) << row.name;
        EXPECT_EQ(storedAppointment(kept[0].guid, "Phone"), "1") << row.name;
        EXPECT_EQ(visitorRecord(kept[0].guid, "Phone"), "1") << row.name;
    }
    // The failed add gave its code back, and the failed delete freed none.
    const auto next = add(R"({"name": "Next"}, {"name": "Last"})");
    EXPECT_EQ(next.at(0).code, spare);
    EXPECT_EQ(next.at(1).code, "");
}

TEST_F(AppointmentRoutes, PageNumbersBelowOneReadTheFirstPageAndPageSizesAreBounded)
{
    std::string twelve;
    for (int i = 0; i < 12; ++i) {
        twelve += (i == 0 ? "" : ",") + std::string(R"({"name": "V)") + std::to_string(i) + "\"}";
    }
    ASSERT_EQ(add(twelve).size(), 12u);
    struct Row {
        int pageNo;
        int pageSize;
        size_t rows;
        int readPageNo;  // the page read, as the reply gives it
        int readPageSize;
    };
    for (const Row& row : {Row{0, 5, 5, 1, 5}, Row{-3, 10, 10, 1, 10}, Row{2147483647, 10, 0, 2147483647, 10},
                           Row{1, -1, 0, 1, 0}, Row{1, 2000000, 12, 1, visitorserver::kMaxPageSize}}) {
        const auto page = queryPage(row.pageNo, row.pageSize);
        EXPECT_EQ(page.appointmentResultList.size(), row.rows) << row.pageNo << " " << row.pageSize;
        EXPECT_EQ(page.pageNo, row.readPageNo) << row.pageNo << " " << row.pageSize;
        EXPECT_EQ(page.pageSize, row.readPageSize) << row.pageNo << " " << row.pageSize;
        EXPECT_EQ(page.total, 12);
    }
}

}  // namespace

namespace {

// With reply frames of 4096 bytes, a list whose stored texts alone pass that is refused with the
// too-large reply without being built; one that fits is listed.
TEST_F(AppointmentRoutes, AListThatCannotFitInOneReplyFrameIsRefusedAtOnce)
{
    ::setenv("VS_IPC_MAX_FRAME", "4096", 1);
    const struct {
        int appointments;
        const char* code;
    } cases[] = {{2, "0-0"}, {20, "31-9"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.appointments);
        ASSERT_TRUE(handlertest::database().execute("DELETE FROM Appointment"));
        for (int i = 0; i < c.appointments; ++i) {
            insertRow("Appointment", {{"AppointmentID", "A" + std::to_string(i)}, {"Remark", std::string(300, 'r')}});
        }
        std::string reply;
        appointmentLogic().queryAppointment(reply);
        EXPECT_EQ(Reply(reply).code, c.code);
    }
    ::unsetenv("VS_IPC_MAX_FRAME");
}

}  // namespace
