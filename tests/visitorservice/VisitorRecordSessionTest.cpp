#include "DatabaseSession/VisitorRecordSession.h"

#include <gtest/gtest.h>

#include "keel/LogCapture.h"

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "DatabaseSession/DatabaseConn.h"
#include "VisitorDatabase.h"
#include "schemashift/SchemaSteps.h"

namespace {

using visitorserver::OverdueVisitorList;
using visitorserver::VisitorRecordCondition;
using visitorserver::VisitorRecordInfo;
using visitorserver::VisitorRecordManager;
using visitorserver::VisitorRecordSession;
using visitorserver::VisitorSearchCondition;
using Ids = std::set<std::string>;

const std::vector<std::string> kTextColumns = {
    "VisitorRecordID", "Uuid", "MasterVisitorUuid", "Name", "Phone", "VisitTime", "LeaveTime", "VisitReasonID",
    "VisitReason", "ReceptionistID", "IdentityCode", "PlateCode", "Company", "Belongings", "Remark", "AuthCode",
    "CardNo", "RegisterType", "RegisterStatus", "EmployeeNo", "AppointmentVisitTime", "AppointmentLeaveTime",
    "AccessGroupGuid", "FaceImageUrl", "UpdateTime", "Address", "ReceptionistName", "ReceptionistDepartment",
    "AuthType"};
const std::vector<std::string> kNumberColumns = {"Gender", "State", "AccompanyingPersonnelNumber", "IdentityType",
                                                 "ORCodeEnabled", "DownloadResult", "ImageSize"};

using visitorserver::database;

VisitorRecordManager& recordManager()
{
    return Keel::CSingleton<VisitorRecordManager>::Instance();
}

// Whether a visitor still expected or present names the group; a failed read fails the test.
bool groupUsed(const std::string& guid)
{
    bool used = false;
    EXPECT_TRUE(VisitorRecordSession::isAccessGroupUsed(used, guid));
    return used;
}

// The texts the lookups give ("" for none); "<failed>" when the read failed.
std::string idByCodeAndStatus(const std::string& authCode, const std::string& status)
{
    std::string id;
    return recordManager().queryByAuthCodeAndStatus(id, authCode, status) ? id : "<failed>";
}

std::string idByUuid(const std::string& uuid)
{
    std::string id;
    return VisitorRecordSession::queryIdByUuid(id, uuid) ? id : "<failed>";
}

std::string employeeNoByUuid(const std::string& uuid)
{
    std::string number;
    return VisitorRecordSession::queryEmployeeNoByUuid(number, uuid) ? number : "<failed>";
}

// A row whose every text is `tag` followed by the column's name, and every number `number`.
VisitorRecordInfo filledRecord(const std::string& tag, int32_t number)
{
    VisitorRecordInfo r;
    r.VisitorRecordID = tag + "VisitorRecordID";
    r.Uuid = tag + "Uuid";
    r.MasterVisitorUuid = tag + "MasterVisitorUuid";
    r.Name = tag + "Name";
    r.EmployeeNo = tag + "EmployeeNo";
    r.Gender = number;
    r.State = number;
    r.Phone = tag + "Phone";
    r.VisitTime = tag + "VisitTime";
    r.LeaveTime = tag + "LeaveTime";
    r.VisitReasonID = tag + "VisitReasonID";
    r.VisitReason = tag + "VisitReason";
    r.ReceptionistID = tag + "ReceptionistID";
    r.ReceptionistName = tag + "ReceptionistName";
    r.ReceptionistDepartment = tag + "ReceptionistDepartment";
    r.AccessGroupGuid = tag + "AccessGroupGuid";
    r.AccompanyingPersonnelNumber = number;
    r.IdentityType = number;
    r.IdentityCode = tag + "IdentityCode";
    r.PlateCode = tag + "PlateCode";
    r.Company = tag + "Company";
    r.Address = tag + "Address";
    r.Belongings = tag + "Belongings";
    r.Remark = tag + "Remark";
    r.AuthType = tag + "AuthType";
    r.AuthCode = tag + "AuthCode";
    r.CardNo = tag + "CardNo";
    r.ORCodeEnabled = number;
    r.RegisterType = tag + "RegisterType";
    r.RegisterStatus = tag + "RegisterStatus";
    r.AppointmentVisitTime = tag + "AppointmentVisitTime";
    r.AppointmentLeaveTime = tag + "AppointmentLeaveTime";
    r.FaceImageUrl = tag + "FaceImageUrl";
    r.ImageSize = number;
    r.DownloadResult = number;
    r.UpdateTime = tag + "UpdateTime";
    return r;
}

auto recordFields(const VisitorRecordInfo& r)
{
    return std::tie(r.VisitorRecordID, r.Uuid, r.MasterVisitorUuid, r.Name, r.EmployeeNo, r.Gender, r.State, r.Phone,
                    r.VisitTime, r.LeaveTime, r.VisitReasonID, r.VisitReason, r.ReceptionistID, r.ReceptionistName,
                    r.ReceptionistDepartment, r.AccessGroupGuid, r.AccompanyingPersonnelNumber, r.IdentityType,
                    r.IdentityCode, r.PlateCode, r.Company, r.Address, r.Belongings, r.Remark, r.AuthType,
                    r.AuthCode, r.CardNo, r.ORCodeEnabled, r.RegisterType, r.RegisterStatus, r.AppointmentVisitTime,
                    r.AppointmentLeaveTime, r.FaceImageUrl, r.ImageSize, r.DownloadResult, r.UpdateTime);
}

VisitorRecordInfo record(const std::string& id)
{
    VisitorRecordInfo row;
    row.VisitorRecordID = id;
    return row;
}

// Every stored column of each row, as text, by record id.
std::map<std::string, std::map<std::string, std::string>> storedColumns()
{
    std::map<std::string, std::map<std::string, std::string>> rows;
    RowKit::CSQLite3Recordset records;
    EXPECT_TRUE(database().execute("SELECT * FROM VisitorRecord", records));
    for (; !records.IsEOF(); records.Next()) {
        auto& row = rows[records.GetString("VisitorRecordID")];
        for (const auto& column : kTextColumns) {
            row[column] = records.GetString(column);
        }
        for (const auto& column : kNumberColumns) {
            row[column] = std::to_string(records.GetInt(column));
        }
    }
    return rows;
}

// The columns whose values differ between two stored states of a row.
std::set<std::string> changedColumns(const std::map<std::string, std::string>& before,
                                     const std::map<std::string, std::string>& after)
{
    std::set<std::string> changed;
    for (const auto& column : before) {
        if (after.at(column.first) != column.second) {
            changed.insert(column.first);
        }
    }
    return changed;
}

std::set<std::string> allColumnsBut(const std::set<std::string>& kept)
{
    std::set<std::string> columns(kTextColumns.begin(), kTextColumns.end());
    columns.insert(kNumberColumns.begin(), kNumberColumns.end());
    for (const auto& column : kept) {
        EXPECT_EQ(columns.erase(column), 1u) << column;
    }
    return columns;
}

template <typename Rows>
Ids idsOf(const Rows& rows)
{
    Ids ids;
    for (const VisitorRecordInfo& row : rows) {
        ids.insert(row.VisitorRecordID);
    }
    return ids;
}

class VisitorRecordTable : public ::testing::Test {
protected:
    void SetUp() override
    {
        visitortest::prepareVisitorDatabase();
        ASSERT_TRUE(database().execute("DELETE FROM VisitorRecord"));
    }
};

TEST_F(VisitorRecordTable, EveryFieldIsStoredInItsColumnAndReadBack)
{
    const VisitorRecordInfo row = filledRecord("O'Neil ", 5);
    EXPECT_TRUE(recordManager().addVisitorRecord(row));

    const auto stored = storedColumns();
    ASSERT_EQ(stored.size(), 1u);
    for (const auto& column : kTextColumns) {
        EXPECT_EQ(stored.begin()->second.at(column), "O'Neil " + column);
    }
    for (const auto& column : kNumberColumns) {
        EXPECT_EQ(stored.begin()->second.at(column), "5") << column;
    }

    VisitorRecordInfo read;
    EXPECT_TRUE(VisitorRecordSession::queryById(read, row.VisitorRecordID));
    EXPECT_TRUE(recordFields(read) == recordFields(row));
}

TEST_F(VisitorRecordTable, UnknownIdLeavesTheCallersRowAsItWas)
{
    EXPECT_TRUE(recordManager().addVisitorRecord(filledRecord("stored ", 1)));
    VisitorRecordInfo row = filledRecord("mine ", 2);
    EXPECT_TRUE(VisitorRecordSession::queryById(row, "nobody"));
    EXPECT_TRUE(recordFields(row) == recordFields(filledRecord("mine ", 2)));
}

TEST_F(VisitorRecordTable, ListsAreStoredAndRemovedTogether)
{
    EXPECT_TRUE(recordManager().addVisitorRecords({}));
    EXPECT_TRUE(storedColumns().empty());
    EXPECT_TRUE(recordManager().addVisitorRecords({record("a"), record("b"), record("c")}));
    EXPECT_TRUE(recordManager().deleteVisitorRecord({"a", "c", "nobody"}));
    const auto stored = storedColumns();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored.begin()->first, "b");
    EXPECT_TRUE(recordManager().deleteVisitorRecord({}));
    EXPECT_EQ(storedColumns().size(), 1u);
}

TEST_F(VisitorRecordTable, SingleColumnWritesTouchOnlyTheirRecord)
{
    EXPECT_TRUE(recordManager().addVisitorRecords({filledRecord("a ", 0), filledRecord("b ", 0)}));
    const auto before = storedColumns();
    const std::string a = "a VisitorRecordID";
    EXPECT_TRUE(VisitorRecordSession::updateDownloadResult(a, 3));
    EXPECT_TRUE(VisitorRecordSession::updateAccessGroupGuid(a, "G1;G2"));
    EXPECT_TRUE(VisitorRecordSession::updateRegisterStatus(a, "overdueAutoSignOff", "2024-05-01T23:59:59+08:00"));
    const auto after = storedColumns();

    EXPECT_EQ(after.at("b VisitorRecordID"), before.at("b VisitorRecordID"));
    EXPECT_EQ(changedColumns(before.at(a), after.at(a)),
              (std::set<std::string>{"DownloadResult", "AccessGroupGuid", "RegisterStatus", "UpdateTime", "LeaveTime"}));
    EXPECT_EQ(after.at(a).at("DownloadResult"), "3");
    EXPECT_EQ(after.at(a).at("AccessGroupGuid"), "G1;G2");
    EXPECT_EQ(after.at(a).at("RegisterStatus"), "overdueAutoSignOff");
    EXPECT_EQ(after.at(a).at("UpdateTime"), "2024-05-01T23:59:59+08:00");
    EXPECT_EQ(after.at(a).at("LeaveTime"), "2024-05-01T23:59:59+08:00");
}

TEST_F(VisitorRecordTable, OverdueAreTheExpectedOrPresentWhoseLeaveTimeHasCome)
{
    struct Stored {
        const char* id;
        const char* status;
        const char* appointmentLeave;
    };
    for (const Stored& s : {Stored{"due", "registered", "2024-05-01T18:00:00+08:00"},
                            Stored{"exactly", "notRegister", "2024-05-01T20:00:00+08:00"},
                            Stored{"later", "registered", "2024-05-01T20:00:01+08:00"},
                            Stored{"same moment in UTC", "registered", "2024-05-01T12:00Z"},
                            Stored{"later in UTC", "registered", "2024-05-01T12:00:01Z"},
                            Stored{"blank, no seconds", "notRegister", "2024-05-01 19:59+08:00"},
                            Stored{"west, a day earlier", "registered", "2024-04-30T23:00:00-09:00"},
                            Stored{"west, later", "registered", "2024-05-01T04:00:00-09:00"},
                            Stored{"empty", "registered", ""},
                            Stored{"no time", "notRegister", "after lunch"},
                            Stored{"gone", "signOff", "2024-05-01T08:00:00+08:00"},
                            Stored{"done", "overdueNotRegister", "2024-05-01T08:00:00+08:00"}}) {
        VisitorRecordInfo row = record(s.id);
        row.RegisterStatus = s.status;
        row.AppointmentLeaveTime = s.appointmentLeave;
        EXPECT_TRUE(VisitorRecordSession::insert(row));
    }
    Keel::LogCapture log;
    OverdueVisitorList overdue{{"kept", "kept"}};
    EXPECT_TRUE(VisitorRecordSession::queryOverdue(overdue, "2024-05-01T20:00:00+08:00"));
    std::sort(overdue.begin(), overdue.end());
    EXPECT_EQ(overdue, (OverdueVisitorList{{"kept", "kept"},
                                           {"notRegister", "blank, no seconds"},
                                           {"notRegister", "exactly"},
                                           {"notRegister", "no time"},
                                           {"registered", "due"},
                                           {"registered", "empty"},
                                           {"registered", "same moment in UTC"},
                                           {"registered", "west, a day earlier"}}));
    size_t warnings = 0;
    for (const Keel::LogRecord& line : log.records()) {
        warnings += line.level == Keel::LogLevel::Warn ? 1 : 0;
    }
    EXPECT_EQ(warnings, 1u);
    EXPECT_TRUE(log.has(Keel::LogLevel::Warn, "Visitor record [no time] has an appointment leave time that is no "
                                              "time; it counts as empty."));

    // The check of one record, which the pass makes again in its batch, agrees with the list.
    std::map<std::string, std::string> listed;
    for (const auto& statusAndId : overdue) {
        listed[statusAndId.second] = statusAndId.first;
    }
    for (const char* id : {"due", "exactly", "later", "same moment in UTC", "later in UTC", "blank, no seconds",
                           "west, a day earlier", "west, later", "empty", "no time", "gone", "done", "no such id"}) {
        std::string status = "stale";
        EXPECT_TRUE(VisitorRecordSession::overdueStatus(id, "2024-05-01T20:00:00+08:00", status));
        EXPECT_EQ(status, listed.count(id) != 0 ? listed[id] : "") << id;
    }
}

// The scan reads the status index a part at a time: thousands of visitors, hundreds of them with
// one leave time where a part ends, and some with none, are each listed once.
TEST_F(VisitorRecordTable, OverdueOfThousandsAreEachListedOnce)
{
    constexpr int kVisitors = 9000;
    // Visitor i is "registered" or "notRegister" by its parity, with leave time i % 5 of: due,
    // due in UTC, the next day, a day before, none. Each status has 900 of each; in the index order
    // a part of 2000 ends inside the third time, a due one.
    ASSERT_TRUE(visitorserver::CDatabaseConn::runBatch([] {
        return database().execute(
            "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < ?) "
            "INSERT INTO VisitorRecord (VisitorRecordID, RegisterStatus, AppointmentLeaveTime) "
            "SELECT 'v' || i, CASE i % 2 WHEN 0 THEN 'registered' ELSE 'notRegister' END, "
            "CASE i % 5 WHEN 0 THEN '2024-05-01T18:00:00+08:00' WHEN 1 THEN '2024-05-01T12:00Z' "
            "WHEN 2 THEN '2024-05-02T09:00:00+08:00' WHEN 3 THEN '2024-04-30T09:00:00+08:00' ELSE NULL END FROM n",
            {kVisitors});
    }));
    OverdueVisitorList expected;
    for (int i = 0; i < kVisitors; ++i) {
        if (i % 5 != 2) {
            expected.emplace_back(i % 2 == 0 ? "registered" : "notRegister", "v" + std::to_string(i));
        }
    }
    OverdueVisitorList overdue;
    ASSERT_TRUE(VisitorRecordSession::queryOverdue(overdue, "2024-05-01T20:00:00+08:00"));
    EXPECT_EQ(overdue, expected);  // in the order stored
}
TEST_F(VisitorRecordTable, GroupIsUsedOnlyByVisitorsStillExpectedOrPresent)
{
    struct Case {
        const char* status;
        bool used;
    };
    for (const Case& c : {Case{"notRegister", true}, Case{"registered", true}, Case{"signOff", false},
                          Case{"overdueNotRegister", false}, Case{"overdueAutoSignOff", false}}) {
        SCOPED_TRACE(c.status);
        ASSERT_TRUE(database().execute("DELETE FROM VisitorRecord"));
        VisitorRecordInfo row = record("r");
        row.RegisterStatus = c.status;
        row.AccessGroupGuid = "G0;GROUP1;G2";
        EXPECT_TRUE(VisitorRecordSession::insert(row));
        EXPECT_EQ(groupUsed("GROUP1"), c.used);
        EXPECT_FALSE(groupUsed("GROUP9"));
        EXPECT_FALSE(groupUsed("' OR '1'='1"));
    }
}

TEST_F(VisitorRecordTable, LookupsByCodeAndUuidFindTheirRecord)
{
    const auto row = [](const char* id, const char* code, const char* status, const char* uuid) {
        VisitorRecordInfo r = record(id);
        r.AuthCode = code;
        r.RegisterStatus = status;
        r.Uuid = uuid;
        r.EmployeeNo = std::string("E-") + id;
        return r;
    };
    EXPECT_TRUE(recordManager().addVisitorRecords({row("a", "0042", "notRegister", "u1"),
                                             row("b", "0042", "registered", "u2"),
                                             row("c", "0043", "notRegister", "u3")}));

    EXPECT_EQ(idByCodeAndStatus("0042", "registered"), "b");
    EXPECT_EQ(idByCodeAndStatus("0042", "notRegister"), "a");
    EXPECT_EQ(idByCodeAndStatus("0043", "registered"), "");
    EXPECT_EQ(idByCodeAndStatus("0042' OR '1'='1", "registered"), "");

    std::vector<VisitorRecordInfo> rows;
    EXPECT_TRUE(recordManager().queryByAuthCode(rows, "0042"));
    EXPECT_EQ(idsOf(rows), (Ids{"a", "b"}));

    EXPECT_EQ(idByUuid("u2"), "b");
    EXPECT_EQ(employeeNoByUuid("u3"), "E-c");
    EXPECT_EQ(idByUuid("u9"), "");
    EXPECT_EQ(employeeNoByUuid("u9"), "");
}

TEST_F(VisitorRecordTable, DownloadFailedAreThoseThatFailedOnSomeDevice)
{
    for (int result = 0; result <= 3; ++result) {
        VisitorRecordInfo row = record("result" + std::to_string(result));
        row.DownloadResult = result;
        EXPECT_TRUE(VisitorRecordSession::insert(row));
    }
    std::vector<VisitorRecordInfo> rows;
    EXPECT_TRUE(VisitorRecordSession::queryDownloadFailed(rows));
    EXPECT_EQ(idsOf(rows), (Ids{"result2", "result3"}));
}

// Rows for the page and search filters.
class VisitorRecordFilters : public VisitorRecordTable {
protected:
    void SetUp() override
    {
        VisitorRecordTable::SetUp();
        struct Stored {
            const char* id;
            const char* name;
            const char* status;
            const char* visit;
            const char* leave;
        };
        for (const Stored& s : {
                 Stored{"oneil", "O'Neil", "registered", "2024-05-01T10:00:00+08:00", "2024-05-01T12:00:00+08:00"},
                 Stored{"nell", "Nell", "notRegister", "2024-05-01T10:00:02+08:00", "2024-05-02T12:00:00+08:00"},
                 Stored{"neilson", "NEILSON", "signOff", "2024-05-01T09:59:59+08:00", "2024-05-01T10:00:00+08:00"},
                 Stored{"bob", "Bob", "all", "2024-05-02T08:00:00+08:00", ""},
             }) {
            VisitorRecordInfo row = record(s.id);
            row.Name = s.name;
            row.RegisterStatus = s.status;
            row.VisitTime = s.visit;
            row.LeaveTime = s.leave;
            EXPECT_TRUE(VisitorRecordSession::insert(row));
        }
    }
};

TEST_F(VisitorRecordFilters, PageFiltersAndCountAgree)
{
    const auto condition = [](const char* name, const char* status, const char* visitBegin, const char* visitEnd,
                              const char* leaveBegin = "", const char* leaveEnd = "") {
        VisitorRecordCondition c;
        c.name = name;
        c.registerStatus = status;
        c.visitBeginTime = visitBegin;
        c.visitEndTime = visitEnd;
        c.leaveBeginTime = leaveBegin;
        c.leaveEndTime = leaveEnd;
        c.pageSize = 100;
        c.pageNo = 1;
        return c;
    };
    struct Case {
        const char* name;
        VisitorRecordCondition condition;
        Ids ids;
    };
    const Ids all{"oneil", "nell", "neilson", "bob"};
    for (const Case& c : {
             Case{"no filter", condition("", "", "", ""), all},
             Case{"name part in any letter case", condition("neil", "", "", ""), {"oneil", "neilson"}},
             Case{"name with a quote", condition("O'N", "", "", ""), {"oneil"}},
             Case{"underscore matches one character", condition("N_ll", "", "", ""), {"nell"}},
             Case{"status", condition("", "registered", "", ""), {"oneil"}},
             Case{"All is no status filter", condition("", "All", "", ""), all},
             Case{"all in lower case is a status", condition("", "all", "", ""), {"bob"}},
             Case{"name and status", condition("ne", "signOff", "", ""), {"neilson"}},
             // Times compare as moments: both ends included, any offset, seconds optional.
             Case{"visit range of one second", condition("", "", "2024-05-01T10:00:00+08:00", "2024-05-01T10:00:00+08:00"),
                  {"oneil"}},
             Case{"visit range without its end", condition("", "", "2024-05-01T10:00:00+08:00", ""), all},
             Case{"visit range without its begin", condition("", "", "", "2024-05-01T10:00:00+08:00"), all},
             Case{"visit end with offset", condition("", "", "2024-05-01T00:00:00+08:00", "2024-05-01T18:00:00+08:00"),
                  {"oneil", "nell", "neilson"}},
             Case{"visit end with offset, its second included",
                  condition("", "", "2024-05-01T00:00:00+08:00", "2024-05-01T10:00:01+08:00"), {"oneil", "neilson"}},
             Case{"visit range in UTC", condition("", "", "2024-05-01T01:59:59Z", "2024-05-01T02:00:00Z"),
                  {"oneil", "neilson"}},
             Case{"visit range west of UTC", condition("", "", "2024-04-30T13:59:59-12:00", "2024-04-30T14:00:01-12:00"),
                  {"oneil", "neilson"}},
             Case{"visit end without seconds", condition("", "", "2024-05-01 09:00+08:00", "2024-05-01T10:00+08:00"),
                  {"oneil", "neilson"}},
             Case{"an end that names no moment holds nothing", condition("", "", "2024-05-01", "2024-05-02"), {}},
             Case{"leave range", condition("", "", "", "", "2024-05-01T11:00:00+08:00", "2024-05-01T23:00:00+08:00"),
                  {"oneil"}},
             Case{"leave range and name",
                  condition("ll", "", "", "", "2024-05-01T00:00+08:00", "2024-05-03T00:00+08:00"), {"nell"}},
             Case{"quote does not break the statement", condition("' OR '1'='1", "", "", ""), {}},
         }) {
        SCOPED_TRACE(c.name);
        std::vector<VisitorRecordInfo> rows;
        EXPECT_TRUE(VisitorRecordSession::queryPage(rows, c.condition));
        EXPECT_EQ(idsOf(rows), c.ids);
        EXPECT_EQ(VisitorRecordSession::queryCount(c.condition), static_cast<int32_t>(c.ids.size()));
    }
}

TEST_F(VisitorRecordTable, PagesSliceTheSelectedRows)
{
    std::vector<VisitorRecordInfo> rows;
    for (int i = 0; i < 45; ++i) {
        rows.push_back(record("id" + std::to_string(i)));
        rows.back().RegisterStatus = i % 3 == 0 ? "signOff" : "registered";
    }
    EXPECT_TRUE(recordManager().addVisitorRecords(rows));

    VisitorRecordCondition condition;
    condition.registerStatus = "registered";
    condition.pageSize = 20;
    EXPECT_EQ(VisitorRecordSession::queryCount(condition), 30);

    struct Case {
        int32_t pageNo;
        int32_t pageSize;
        size_t rows;
    };
    for (const Case& c : {Case{1, 20, 20}, Case{2, 20, 10}, Case{3, 20, 0}, Case{1, 0, 0}, Case{1 << 12, 1 << 20, 0}}) {
        SCOPED_TRACE(testing::Message() << "page " << c.pageNo << " of " << c.pageSize);
        condition.pageNo = c.pageNo;
        condition.pageSize = c.pageSize;
        std::vector<VisitorRecordInfo> page;
        EXPECT_TRUE(VisitorRecordSession::queryPage(page, condition));
        EXPECT_EQ(page.size(), c.rows);
    }

    // Without a filter: 45 rows in pages of 20, the third page skips 40.
    VisitorRecordCondition everything;
    everything.pageSize = 20;
    std::multiset<std::string> paged;
    for (everything.pageNo = 1; everything.pageNo <= 3; ++everything.pageNo) {
        std::vector<VisitorRecordInfo> page;
        EXPECT_TRUE(VisitorRecordSession::queryPage(page, everything));
        EXPECT_EQ(page.size(), everything.pageNo < 3 ? 20u : 5u);
        for (const auto& row : page) {
            paged.insert(row.VisitorRecordID);
        }
    }
    EXPECT_EQ(paged.size(), 45u);
    EXPECT_EQ(Ids(paged.begin(), paged.end()).size(), 45u);
}

TEST_F(VisitorRecordTable, SearchNarrowsByEveryMemberThatIsSet)
{
    const auto row = [](const char* id, const char* uuid, const char* code, const char* idNum, const char* phone,
                        const char* card, const char* status, const char* updated) {
        VisitorRecordInfo r = record(id);
        r.Uuid = uuid;
        r.AuthCode = code;
        r.IdentityCode = idNum;
        r.Phone = phone;
        r.CardNo = card;
        r.RegisterStatus = status;
        r.UpdateTime = updated;
        return r;
    };
    EXPECT_TRUE(recordManager().addVisitorRecords(
        {row("a", "u1", "0001", "ID1", "13812345678", "1000000001", "registered", "2024-05-01T09:00:00+08:00"),
         row("b", "u2", "0002", "ID2", "5678123", "1000000002", "notRegister", "2024-05-02T09:00:00+08:00"),
         row("c", "u3", "0003", "ID'3", "", "", "signOff", "2024-05-03T09:00:00+08:00")}));

    const auto search = [](auto fill) {
        VisitorSearchCondition condition;
        fill(condition);
        std::vector<VisitorRecordInfo> rows;
        EXPECT_TRUE(VisitorRecordSession::search(rows, condition));
        return idsOf(rows);
    };
    using C = VisitorSearchCondition;
    EXPECT_EQ(search([](C&) {}), (Ids{"a", "b", "c"}));
    EXPECT_EQ(search([](C& c) { c.uuid = "u2"; }), Ids{"b"});
    EXPECT_EQ(search([](C& c) { c.authCode = "0001"; }), Ids{"a"});
    EXPECT_EQ(search([](C& c) { c.IDNum = "ID'3"; }), Ids{"c"});
    EXPECT_EQ(search([](C& c) { c.phoneNo = "5678"; }), Ids{"a"}) << "ends with, not begins with";
    EXPECT_EQ(search([](C& c) { c.cardNo = "1000000002"; }), Ids{"b"});
    EXPECT_EQ(search([](C& c) { c.registerStatus = {"registered", "signOff"}; }), (Ids{"a", "c"}));
    EXPECT_EQ(search([](C& c) { c.startTime = "2024-05-02T09:00:00+08:00"; }), (Ids{"b", "c"}));
    EXPECT_EQ(search([](C& c) { c.endTime = "2024-05-02T09:00:00+08:00"; }), (Ids{"a", "b"}));
    EXPECT_EQ(search([](C& c) {
                  c.registerStatus = {"registered", "notRegister"};
                  c.startTime = "2024-05-02T00:00:00+08:00";
              }),
              Ids{"b"});
    EXPECT_EQ(search([](C& c) {
                  c.registerStatus = {"registered", "notRegister"};
                  c.phoneNo = "5678";
              }),
              Ids{"a"});
    EXPECT_EQ(search([](C& c) {
                  c.registerStatus = {"registered", "notRegister"};
                  c.cardNo = "1000000002";
              }),
              Ids{"b"});
    // The ends are instants in any form: UTC, another offset, a blank before the time, no seconds.
    EXPECT_EQ(search([](C& c) {
                  c.startTime = "2024-05-02T01:00:00Z";
                  c.endTime = "2024-05-01 20:00-05:00";
              }),
              Ids{"b"});
    EXPECT_EQ(search([](C& c) { c.startTime = "2024-05-03T01:00:01Z"; }), Ids{}) << "nobody came after";
    EXPECT_EQ(search([](C& c) { c.startTime = "2024-05-02"; }), Ids{}) << "an end that names no moment";
    EXPECT_EQ(search([](C& c) { c.uuid = "u1"; c.authCode = "0002"; }), Ids{});
    EXPECT_EQ(search([](C& c) { c.uuid = "' OR '1'='1"; }), Ids{});
}

// A free-number function, the column it reads and the first number it hands out.
struct NumberColumn {
    const char* column;
    bool (*next)(std::string& number);
    int64_t first;
};

class FreeNumbers : public VisitorRecordTable, public ::testing::WithParamInterface<NumberColumn> {};

TEST_P(FreeNumbers, SmallestNumberFromTheFirstThatNoRecordHolds)
{
    const std::string column = GetParam().column;
    const auto n = [](int64_t above) { return std::to_string(GetParam().first + above); };
    struct Case {
        const char* name;
        std::vector<std::string> stored;
        std::string expected;
    };
    for (const Case& c : {
             Case{"empty table", {}, n(0)},
             Case{"first two taken", {n(1), n(0)}, n(2)},
             Case{"only the second taken", {n(1)}, n(0)},
             Case{"texts without digits and smaller numbers block nothing", {"", "abc", n(-1), "0"}, n(0)},
             Case{"read as leading digits after blanks", {"  " + n(0), n(1) + "x"}, n(2)},
             Case{"a gap after a run", {n(0), n(1), n(3), n(2), n(5)}, n(4)},
         }) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(database().execute("DELETE FROM VisitorRecord"));
        for (const std::string& value : c.stored) {
            ASSERT_TRUE(database().execute("INSERT INTO VisitorRecord (" + column + ") VALUES (?)", {value}));
        }
        std::string number;
        EXPECT_TRUE(GetParam().next(number));
        EXPECT_EQ(number, c.expected);
    }
}

TEST_P(FreeNumbers, ANumberLetGoBelowTheFloorIsTheNextAgain)
{
    const std::string column = GetParam().column;
    const auto n = [](int64_t above) { return std::to_string(GetParam().first + above); };
    constexpr int kStored = 100;  // enough for the lookup to raise its floor past them
    for (int i = 0; i < kStored; ++i) {
        ASSERT_TRUE(database().execute("INSERT INTO VisitorRecord (VisitorRecordID, " + column + ") VALUES (?, ?)",
                                       {"r" + std::to_string(i), n(i)}));
    }
    std::string number;
    ASSERT_TRUE(GetParam().next(number));
    EXPECT_EQ(number, n(kStored));
    ASSERT_TRUE(GetParam().next(number));
    EXPECT_EQ(number, n(kStored)) << "nothing is reserved";

    ASSERT_TRUE(database().execute("DELETE FROM VisitorRecord WHERE VisitorRecordID = 'r7'"));
    ASSERT_TRUE(GetParam().next(number));
    EXPECT_EQ(number, n(7)) << "a deleted record's number";
    ASSERT_TRUE(database().execute("INSERT INTO VisitorRecord (" + column + ") VALUES (?)", {n(7)}));

    ASSERT_TRUE(database().execute("UPDATE VisitorRecord SET " + column + " = 'other' WHERE VisitorRecordID = 'r40'"));
    ASSERT_TRUE(GetParam().next(number));
    EXPECT_EQ(number, n(40)) << "a number changed away";
}

// The permission ledger's shape: a number it holds for a controller is not given out, and is
// again once its row goes.
TEST_P(FreeNumbers, ANumberAnotherHolderKeepsIsSkippedUntilItsRowGoes)
{
    const std::string column = GetParam().column;
    const auto n = [](int64_t above) { return std::to_string(GetParam().first + above); };
    ASSERT_TRUE(database().execute("DROP TABLE IF EXISTS LedgerShaped"));
    ASSERT_TRUE(database().execute(
        "CREATE TABLE LedgerShaped (DeviceGuid TEXT, VisitorRecordID TEXT, EmployeeNo TEXT, CardNo TEXT)"));
    ASSERT_TRUE(database().execute("CREATE INDEX LedgerShapedByCardNo ON LedgerShaped (CardNo)"));
    ASSERT_TRUE(database().execute("CREATE INDEX LedgerShapedByEmployeeNo ON LedgerShaped (EmployeeNo)"));
    for (const std::string& trigger : SchemaShift::numberFloorTriggers("LedgerShaped")) {
        ASSERT_TRUE(database().execute(trigger));
    }
    const std::vector<std::string> holders = {"VisitorRecord", "LedgerShaped"};
    const auto next = [&] {
        std::string number;
        EXPECT_TRUE(visitorserver::smallestFreeNumber(number, column, GetParam().first, holders));
        return number;
    };
    ASSERT_TRUE(database().execute("INSERT INTO VisitorRecord (" + column + ") VALUES (?)", {n(0)}));
    for (const std::string& held : {n(1), n(3), " " + n(2)}) {
        ASSERT_TRUE(database().execute("INSERT INTO LedgerShaped (DeviceGuid, " + column + ") VALUES ('d', ?)", {held}));
    }
    EXPECT_EQ(next(), n(4));
    EXPECT_EQ(next(), n(4));
    ASSERT_TRUE(database().execute("DELETE FROM LedgerShaped WHERE " + column + " = ?", {n(1)}));
    EXPECT_EQ(next(), n(1)) << "the controller lost it";
    ASSERT_TRUE(database().execute("DROP TABLE LedgerShaped"));
}

// The allocator itself: a number a controller may still hold for a visitor (a permission ledger
// row, its record gone or signed off) is not issued again until that row goes.
TEST_P(FreeNumbers, ANumberAControllerMayStillHoldIsNotIssuedAgain)
{
    const std::string column = GetParam().column;
    const auto n = [](int64_t above) { return std::to_string(GetParam().first + above); };
    ASSERT_TRUE(database().execute("INSERT INTO PermissionLedger (DeviceGuid, VisitorRecordID, " + column +
                                       ", State) VALUES ('D', 'gone', ?, 'held')",
                                   {n(0)}));
    std::string number;
    ASSERT_TRUE(GetParam().next(number));
    EXPECT_EQ(number, n(1));
    ASSERT_TRUE(database().execute("DELETE FROM PermissionLedger"));
    ASSERT_TRUE(GetParam().next(number));
    EXPECT_EQ(number, n(0)) << "the controller lost it";
}

// Card numbers from 1000000000; employee numbers above those of the appointments' visitors
// (1000000000 + a code up to 9999), so a walk-in never takes an appointment visitor's number.
INSTANTIATE_TEST_SUITE_P(Column, FreeNumbers,
                         ::testing::Values(NumberColumn{"CardNo", &visitorserver::newCardNo, 1000000000},
                                           NumberColumn{"EmployeeNo", &visitorserver::newEmployeeNo, 1000010000}),
                         [](const auto& info) { return std::string(info.param.column); });

// Three stored rows A, B and C; A and C share an authorization code. Each case rewrites them with
// a row of new values carrying some keys, and names the records that change and the columns the
// change keeps.
class VisitorRecordUpdate : public VisitorRecordTable {
protected:
    void SetUp() override
    {
        VisitorRecordTable::SetUp();
        VisitorRecordInfo a = filledRecord("A ", 1), b = filledRecord("B ", 1), c = filledRecord("C ", 1);
        c.AuthCode = a.AuthCode;
        EXPECT_TRUE(recordManager().addVisitorRecords({a, b, c}));
        before_ = storedColumns();
    }

    // The new values, with the keys given; the other keys are empty.
    static VisitorRecordInfo newRow(const std::string& id, const std::string& authCode, const std::string& uuid)
    {
        VisitorRecordInfo row = filledRecord("new ", 2);
        row.VisitorRecordID = id;
        row.AuthCode = authCode;
        row.Uuid = uuid;
        return row;
    }

    // Each changed record with the columns that changed.
    std::map<std::string, std::set<std::string>> changes() const
    {
        std::map<std::string, std::set<std::string>> changed;
        for (const auto& row : storedColumns()) {
            auto columns = changedColumns(before_.at(row.first), row.second);
            if (!columns.empty()) {
                changed[row.first] = columns;
            }
        }
        return changed;
    }

    std::map<std::string, std::map<std::string, std::string>> before_;
};

struct UpdateCase {
    const char* name;
    VisitorRecordInfo row;
    std::set<std::string> records;  // ids of the records that change
    std::set<std::string> kept;     // the columns those records keep
};

const std::string kA = "A VisitorRecordID", kB = "B VisitorRecordID", kC = "C VisitorRecordID";

TEST_F(VisitorRecordUpdate, UpdateChoosesTheRecordsByIdElseCodeElseUuid)
{
    const std::set<std::string> keptByCode = {"VisitorRecordID", "MasterVisitorUuid", "AuthCode", "ORCodeEnabled",
                                              "RegisterType",    "DownloadResult",    "ImageSize", "FaceImageUrl",
                                              "AuthType"};
    std::set<std::string> keptByUuid = keptByCode;
    keptByUuid.insert("Uuid");
    for (const UpdateCase& c : {
             UpdateCase{"by id, before code and uuid", newRow(kA, "B AuthCode", "B Uuid"), {kA},
                        {"VisitorRecordID", "LeaveTime", "MasterVisitorUuid", "AuthCode", "ORCodeEnabled",
                         "RegisterType", "DownloadResult", "ImageSize"}},
             UpdateCase{"by a code two records share, before uuid", newRow("", "A AuthCode", "B Uuid"), {kA, kC},
                        keptByCode},
             UpdateCase{"by uuid", newRow("", "", "B Uuid"), {kB}, keptByUuid},
             UpdateCase{"no key", newRow("", "", ""), {}, {}},
             UpdateCase{"unknown id", newRow("nobody", "B AuthCode", "B Uuid"), {}, {}},
         }) {
        SCOPED_TRACE(c.name);
        SetUp();
        EXPECT_TRUE(recordManager().modifyVisitorRecord(c.row));
        std::map<std::string, std::set<std::string>> expected;
        for (const auto& id : c.records) {
            expected[id] = allColumnsBut(c.kept);
        }
        EXPECT_EQ(changes(), expected);
    }
}

TEST_F(VisitorRecordUpdate, StatusUpdateChoosesTheRecordByIdElseUuid)
{
    const std::set<std::string> statusColumns = {"State", "LeaveTime", "UpdateTime", "RegisterStatus"};
    for (const UpdateCase& c : {
             UpdateCase{"by id, before uuid", newRow(kA, "", "B Uuid"), {kA}, allColumnsBut(statusColumns)},
             UpdateCase{"by uuid, not by code", newRow("", "A AuthCode", "B Uuid"), {kB},
                        {"VisitorRecordID", "Uuid", "MasterVisitorUuid", "AuthCode", "ORCodeEnabled", "RegisterType",
                         "DownloadResult", "ImageSize", "FaceImageUrl", "AuthType", "VisitReasonID", "EmployeeNo",
                         "CardNo"}},
             UpdateCase{"no key", newRow("", "A AuthCode", ""), {}, {}},
         }) {
        SCOPED_TRACE(c.name);
        SetUp();
        EXPECT_TRUE(recordManager().updateVisitorRecordStatus(c.row));
        std::map<std::string, std::set<std::string>> expected;
        for (const auto& id : c.records) {
            expected[id] = allColumnsBut(c.kept);
        }
        EXPECT_EQ(changes(), expected);
    }
}

}  // namespace

namespace {

// The plan the engine makes for each statement of the visitor-record page, its count and the
// terminal's search: each names the index it seeks, so that a new index or a changed statement
// cannot move a page onto one that reads every row of a status or of the table.
TEST_F(VisitorRecordTable, EachPageStatementSeeksTheIndexMadeForIt)
{
    using Statement = std::function<std::string(RowKit::CSQLite3Params&)>;
    const auto page = [](std::function<void(VisitorRecordCondition&)> set) -> Statement {
        return [set](RowKit::CSQLite3Params& params) {
            VisitorRecordCondition condition;
            condition.pageNo = 3;
            condition.pageSize = 20;
            set(condition);
            return VisitorRecordSession::pageStatement(condition, params);
        };
    };
    const auto count = [](std::function<void(VisitorRecordCondition&)> set) -> Statement {
        return [set](RowKit::CSQLite3Params& params) {
            VisitorRecordCondition condition;
            set(condition);
            return VisitorRecordSession::countStatement(condition, params);
        };
    };
    const auto search = [](std::function<void(VisitorSearchCondition&)> set) -> Statement {
        return [set](RowKit::CSQLite3Params& params) {
            VisitorSearchCondition condition;
            set(condition);
            return VisitorRecordSession::searchIdsStatement(condition, params);
        };
    };
    using C = VisitorRecordCondition;
    using S = VisitorSearchCondition;
    const auto visitWeek = [](C& c) {
        c.visitBeginTime = "2024-05-06T00:00:00+08:00";
        c.visitEndTime = "2024-05-12T23:59:59+08:00";
    };
    const auto leaveWeek = [](C& c) {
        c.leaveBeginTime = "2024-05-06T00:00:00+08:00";
        c.leaveEndTime = "2024-05-12T23:59:59+08:00";
    };
    struct Case {
        const char* name;
        Statement statement;
        const char* index;
    };
    const Case cases[] = {
        {"page: a status and a visit week", page([&](C& c) { c.registerStatus = "signOff"; visitWeek(c); }),
         "VisitorRecordByStatusAndVisitInstant"},
        {"count: a status and a visit week", count([&](C& c) { c.registerStatus = "signOff"; visitWeek(c); }),
         "VisitorRecordByStatusAndVisitInstant"},
        {"page: a status and a leave week", page([&](C& c) { c.registerStatus = "signOff"; leaveWeek(c); }),
         "VisitorRecordByStatusAndLeaveInstant"},
        {"count: a status and a leave week", count([&](C& c) { c.registerStatus = "signOff"; leaveWeek(c); }),
         "VisitorRecordByStatusAndLeaveInstant"},
        {"page: a visit week", page(visitWeek), "VisitorRecordByVisitInstant"},
        {"page: a leave week", page(leaveWeek), "VisitorRecordByLeaveInstant"},
        {"count: a name and a status", count([](C& c) { c.name = "x"; c.registerStatus = "signOff"; }),
         "VisitorRecordByStatusAndVisitInstant"},
        {"page: a name", page([](C& c) { c.name = "x"; }), "VisitorRecordByName"},
        {"count: a name", count([](C& c) { c.name = "x"; }), "VisitorRecordByName"},
        {"search: statuses", search([](S& c) { c.registerStatus = {"registered", "signOff"}; }),
         "VisitorRecordByStatusAndUpdateInstant"},
        {"search: statuses and a range",
         search([](S& c) {
             c.registerStatus = {"registered", "signOff"};
             c.startTime = "2024-05-06T00:00:00+08:00";
             c.endTime = "2024-05-12T23:59:59+08:00";
         }),
         "VisitorRecordByStatusAndUpdateInstant (RegisterStatus=? AND UpdateInstant>? AND UpdateInstant<?)"},
        {"search: a range", search([](S& c) { c.startTime = "2024-05-06T00:00:00+08:00"; }),
         "VisitorRecordByUpdateInstant"},
        {"search: a uuid and statuses", search([](S& c) { c.uuid = "u"; c.registerStatus = {"registered"}; }),
         "VisitorRecordByUuid"},
        {"search: a code and a range",
         search([](S& c) {
             c.authCode = "0001";
             c.startTime = "2024-05-06T00:00:00+08:00";
         }),
         "VisitorRecordByAuthCode"},
        {"search: a card", search([](S& c) { c.cardNo = "1000000001"; }), "VisitorRecordByCardNo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RowKit::CSQLite3Params params;
        const std::string sql = c.statement(params);
        std::string plan;
        ASSERT_TRUE(database().executeEach("EXPLAIN QUERY PLAN " + sql, params, [&](const RowKit::CSQLite3Row& row) {
            plan += row.GetString(3) + "\n";
        }));
        EXPECT_NE(plan.find(std::string("INDEX ") + c.index), std::string::npos) << sql << "\n" << plan;
    }
}

}  // namespace
