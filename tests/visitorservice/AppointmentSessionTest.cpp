#include "DatabaseSession/AppointmentSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "DatabaseSession/DatabaseConn.h"
#include "VisitorDatabase.h"

namespace {

using visitorserver::AppointmentInfo;
using visitorserver::AppointmentManager;
using visitorserver::AppointmentPage;
using visitorserver::AppointmentSession;

using visitorserver::database;

AppointmentManager& appointments()
{
    return Keel::CSingleton<AppointmentManager>::Instance();
}

// A row whose every text is `tag` followed by the column's name, and every number `number`.
AppointmentInfo filledAppointment(const std::string& tag, int32_t number)
{
    AppointmentInfo row;
    row.AppointmentID = tag + "AppointmentID";
    row.Name = tag + "Name";
    row.Gender = number;
    row.Phone = tag + "Phone";
    row.VisitExpectTime = tag + "VisitExpectTime";
    row.LeaveExpectTime = tag + "LeaveExpectTime";
    row.VisitReason = tag + "VisitReason";
    row.VisitReasonID = tag + "VisitReasonID";
    row.ReceptionistID = tag + "ReceptionistID";
    row.ReceptionistName = tag + "ReceptionistName";
    row.ReceptionistDepartment = tag + "ReceptionistDepartment";
    row.AccessPointGroupID = tag + "AccessPointGroupID";
    row.AccompanyingPersonnelNumber = number;
    row.IdentityType = number;
    row.IdentityCode = tag + "IdentityCode";
    row.PlateCode = tag + "PlateCode";
    row.Company = tag + "Company";
    row.Belongings = tag + "Belongings";
    row.Address = tag + "Address";
    row.Remark = tag + "Remark";
    row.AuthCode = tag + "AuthCode";
    return row;
}

auto appointmentFields(const AppointmentInfo& r)
{
    return std::tie(r.AppointmentID, r.Name, r.Gender, r.Phone, r.VisitExpectTime, r.LeaveExpectTime, r.VisitReason,
                    r.VisitReasonID, r.ReceptionistID, r.ReceptionistName, r.ReceptionistDepartment,
                    r.AccessPointGroupID, r.AccompanyingPersonnelNumber, r.IdentityType, r.IdentityCode, r.PlateCode,
                    r.Company, r.Belongings, r.Address, r.Remark, r.AuthCode);
}

AppointmentInfo appointment(const std::string& id, const std::string& authCode, const std::string& groups = "")
{
    AppointmentInfo row;
    row.AppointmentID = id;
    row.Name = "visitor " + id;
    row.AuthCode = authCode;
    row.AccessPointGroupID = groups;
    return row;
}

std::vector<AppointmentInfo> storedRows()
{
    std::vector<AppointmentInfo> rows;
    EXPECT_TRUE(AppointmentSession::queryAll(rows));
    return rows;
}

std::multiset<std::string> storedIds()
{
    std::multiset<std::string> ids;
    for (const AppointmentInfo& row : storedRows()) {
        ids.insert(row.AppointmentID);
    }
    return ids;
}

// Takes codes until the pool gives the empty text.
std::vector<std::string> drainPool()
{
    std::vector<std::string> codes;
    for (std::string code = appointments().allocAuthCode(); !code.empty(); code = appointments().allocAuthCode()) {
        codes.push_back(code);
    }
    return codes;
}

std::string fourDigitText(int value)
{
    char text[8];
    std::snprintf(text, sizeof(text), "%04d", value);
    return text;
}

class AppointmentTable : public ::testing::Test {
protected:
    void SetUp() override
    {
        visitortest::prepareVisitorDatabase();
        ASSERT_TRUE(database().execute("DELETE FROM Appointment"));
    }
};

TEST_F(AppointmentTable, EveryFieldIsStoredInItsColumnAndReadBack)
{
    const AppointmentInfo row = filledAppointment("O'Neil ", 7);
    EXPECT_TRUE(AppointmentSession::insert(row));

    RowKit::CSQLite3Recordset records;
    ASSERT_TRUE(database().execute("SELECT * FROM Appointment", records));
    for (const char* column : {"AppointmentID", "Name", "Phone", "VisitExpectTime", "LeaveExpectTime", "VisitReasonID",
                               "VisitReason", "ReceptionistID", "AccessPointGroupID", "IdentityCode", "PlateCode",
                               "Company", "Belongings", "Address", "Remark", "AuthCode", "ReceptionistName",
                               "ReceptionistDepartment"}) {
        EXPECT_EQ(records.GetString(column), std::string("O'Neil ") + column);
    }
    for (const char* column : {"Gender", "AccompanyingPersonnelNumber", "IdentityType"}) {
        EXPECT_EQ(records.GetInt(column), 7) << column;
    }

    const auto rows = storedRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_TRUE(appointmentFields(rows[0]) == appointmentFields(row));
}

TEST_F(AppointmentTable, PageReadsItsSliceAndCountCoversTheTable)
{
    std::vector<AppointmentInfo> rows;
    for (int i = 0; i < 25; ++i) {
        rows.push_back(appointment("id" + std::to_string(i), fourDigitText(i)));
    }
    EXPECT_TRUE(AppointmentSession::insertList(rows));
    EXPECT_EQ(AppointmentSession::queryCount(), 25);

    struct Case {
        const char* name;
        AppointmentPage page;
        size_t rows;
    };
    for (const Case& c : {Case{"first page", {10, 1}, 10}, Case{"last partial page", {10, 3}, 5},
                          Case{"past the end", {10, 4}, 0}, Case{"page size 0", {0, 1}, 0},
                          Case{"far page number does not wrap round", {1 << 20, 1 << 12}, 0}}) {
        SCOPED_TRACE(c.name);
        std::vector<AppointmentInfo> page;
        EXPECT_TRUE(appointments().queryAppointmentPage(page, c.page));
        EXPECT_EQ(page.size(), c.rows);
    }

    std::multiset<std::string> paged;
    for (int pageNo = 1; pageNo <= 3; ++pageNo) {
        std::vector<AppointmentInfo> page;
        EXPECT_TRUE(AppointmentSession::queryPage(page, {10, pageNo}));
        for (const AppointmentInfo& row : page) {
            paged.insert(row.AppointmentID);
        }
    }
    EXPECT_EQ(paged, storedIds());
}

TEST_F(AppointmentTable, UpdateRewritesTheRowWithItsIdButKeepsItsCode)
{
    EXPECT_TRUE(AppointmentSession::insertList({appointment("a", "0001"), appointment("b", "0002")}));

    AppointmentInfo changed = filledAppointment("new ", 3);
    changed.AppointmentID = "a";
    EXPECT_TRUE(appointments().modifyAppointment(changed));
    AppointmentInfo unknown = filledAppointment("other ", 4);
    unknown.AppointmentID = "nobody";
    EXPECT_TRUE(AppointmentSession::update(unknown));

    AppointmentInfo expected = changed;
    expected.AuthCode = "0001";
    for (const AppointmentInfo& row : storedRows()) {
        if (row.AppointmentID == "a") {
            EXPECT_TRUE(appointmentFields(row) == appointmentFields(expected));
        } else {
            EXPECT_TRUE(appointmentFields(row) == appointmentFields(appointment("b", "0002")));
        }
    }
    EXPECT_EQ(AppointmentSession::queryCount(), 2);
}

TEST_F(AppointmentTable, RemovesByIdsAndByCode)
{
    EXPECT_TRUE(AppointmentSession::insertList(
        {appointment("a", "0001"), appointment("b", "0002"), appointment("c", "0003"), appointment("d", "0003")}));
    EXPECT_TRUE(AppointmentSession::removeList({"a", "nobody"}));
    EXPECT_EQ(storedIds(), (std::multiset<std::string>{"b", "c", "d"}));
    bool removed = false;
    EXPECT_TRUE(appointments().deleteAppointmentByAuthCode("0003", removed));
    EXPECT_TRUE(removed);
    EXPECT_EQ(storedIds(), (std::multiset<std::string>{"b"}));
    EXPECT_TRUE(appointments().deleteAppointmentByAuthCode("0003", removed));
    EXPECT_FALSE(removed) << "nothing left of that code";
    EXPECT_TRUE(AppointmentSession::insert(appointment("e", "")));
    EXPECT_TRUE(appointments().deleteAppointmentByAuthCode("", removed));
    EXPECT_FALSE(removed) << "the empty code names no appointment";
    EXPECT_EQ(storedIds(), (std::multiset<std::string>{"b", "e"}));
    EXPECT_TRUE(AppointmentSession::removeList({"e"}));
    EXPECT_TRUE(AppointmentSession::removeList({}));
    EXPECT_EQ(storedIds(), (std::multiset<std::string>{"b"}));
}

TEST_F(AppointmentTable, GroupIsUsedWhereverItStandsInAGroupList)
{
    const auto isUsed = [](const std::string& group) {
        bool used = false;
        EXPECT_TRUE(AppointmentSession::isAccessPointGroupUsed(used, group));
        return used;
    };
    EXPECT_FALSE(isUsed("G1"));
    EXPECT_TRUE(AppointmentSession::insert(appointment("a", "0001", "G0;G1;G2")));
    EXPECT_TRUE(AppointmentSession::insert(appointment("b", "0002", "O'Group")));
    struct Case {
        const char* group;
        bool used;
    };
    for (const Case& c : {Case{"G1", true}, Case{"G0", true}, Case{"G2", true}, Case{"O'Group", true},
                          Case{"G3", false}, Case{"' OR 1=1 --", false}}) {
        EXPECT_EQ(isUsed(c.group), c.used) << c.group;
    }
}

TEST_F(AppointmentTable, CodesOfListedIdsAreReadInManyLists)
{
    std::vector<std::string> codes;
    EXPECT_TRUE(AppointmentSession::queryAuthCodeByIds(codes, {}));
    EXPECT_TRUE(codes.empty());

    // More ids than one statement carries.
    std::vector<AppointmentInfo> rows;
    std::vector<std::string> ids{"nobody"};
    for (int i = 0; i < 1201; ++i) {
        rows.push_back(appointment("id" + std::to_string(i), fourDigitText(i)));
        ids.push_back(rows.back().AppointmentID);
    }
    EXPECT_TRUE(AppointmentSession::insertList(rows));
    codes = {"kept"};
    EXPECT_TRUE(appointments().queryAuthCodes(codes, ids));
    ASSERT_EQ(codes.size(), 1202u);
    EXPECT_EQ(codes.front(), "kept");
    std::set<std::string> distinct(codes.begin() + 1, codes.end());
    EXPECT_EQ(distinct.size(), 1201u);
    EXPECT_EQ(*distinct.begin(), "0000");
    EXPECT_EQ(*distinct.rbegin(), "1200");
}

TEST_F(AppointmentTable, StoredCodesAreReadAsNumbers)
{
    EXPECT_TRUE(AppointmentSession::insertList({appointment("a", "0042"), appointment("b", ""), appointment("c", "9999")}));
    std::vector<int32_t> codes;
    EXPECT_TRUE(AppointmentSession::queryAllAuthCode(codes));
    std::sort(codes.begin(), codes.end());
    EXPECT_EQ(codes, (std::vector<int32_t>{0, 42, 9999}));
}

class AuthCodePool : public AppointmentTable {
protected:
    // Stores the codes and rebuilds the pool from them.
    void rebuildWith(const std::vector<std::string>& codes)
    {
        std::vector<AppointmentInfo> rows;
        for (size_t i = 0; i < codes.size(); ++i) {
            rows.push_back(appointment("id" + std::to_string(i), codes[i]));
        }
        EXPECT_TRUE(AppointmentSession::insertList(rows));
        ASSERT_TRUE(appointments().initAuthCodePool());
    }
};

TEST_F(AuthCodePool, EmptyTableGivesEveryFourDigitCodeOnceThenNothing)
{
    rebuildWith({});
    const auto codes = drainPool();
    ASSERT_EQ(codes.size(), 10000u);
    const std::set<std::string> distinct(codes.begin(), codes.end());
    ASSERT_EQ(distinct.size(), 10000u);
    EXPECT_EQ(*distinct.begin(), "0000");
    EXPECT_EQ(*distinct.rbegin(), "9999");
    EXPECT_EQ(appointments().allocAuthCode(), "");
}

TEST_F(AuthCodePool, StoredCodesStayOutOfThePool)
{
    // An empty code, a value out of range and a code stored twice keep nothing else out.
    rebuildWith({"0042", "", "0000", "12345", "0042"});
    const auto codes = drainPool();
    const std::set<std::string> distinct(codes.begin(), codes.end());
    EXPECT_EQ(codes.size(), 9998u);
    EXPECT_EQ(distinct.size(), 9998u);
    EXPECT_EQ(distinct.count("0042"), 0u);
    EXPECT_EQ(distinct.count("0000"), 0u);
}

TEST_F(AuthCodePool, EveryCodeStoredLeavesNoCode)
{
    std::vector<std::string> all;
    for (int i = 0; i < 10000; ++i) {
        all.push_back(fourDigitText(i));
    }
    rebuildWith(all);
    EXPECT_EQ(appointments().allocAuthCode(), "");
}

TEST_F(AuthCodePool, ReleasedCodeIsHandedOutOnceAgain)
{
    rebuildWith({});
    drainPool();
    // Released twice, the code must still go to one appointment only; texts that are no code
    // free nothing.
    for (const char* code : {"0042", "0042", "12345", "-1", "", "abc"}) {
        appointments().releaseAuthCode(code);
    }
    EXPECT_EQ(drainPool(), std::vector<std::string>{"0042"});
}

TEST_F(AuthCodePool, DeletedAppointmentsGiveTheirCodesBack)
{
    rebuildWith({"0007", "0008", "", "0009"});
    drainPool();
    EXPECT_TRUE(appointments().deleteAppointments({"id0", "id2", "id3", "nobody"}));
    EXPECT_EQ(storedIds(), (std::multiset<std::string>{"id1"}));
    auto codes = drainPool();
    std::sort(codes.begin(), codes.end());
    EXPECT_EQ(codes, (std::vector<std::string>{"0007", "0009"}));

    EXPECT_TRUE(appointments().deleteAppointments({"nobody"}));
    EXPECT_TRUE(appointments().deleteAppointments({}));
    EXPECT_EQ(appointments().allocAuthCode(), "");
}

TEST_F(AuthCodePool, CodeOfARowThatWasNotDeletedStaysTaken)
{
    rebuildWith({"0007", "0008"});
    ASSERT_TRUE(database().execute("CREATE TEMP TRIGGER KeepId0 BEFORE DELETE ON Appointment "
                                   "WHEN old.AppointmentID = 'id0' BEGIN SELECT RAISE(ABORT, 'kept'); END"));
    drainPool();
    EXPECT_FALSE(appointments().deleteAppointments({"id0", "id1"}));
    EXPECT_TRUE(database().execute("DROP TRIGGER KeepId0"));

    // One batch: a failed delete deletes nothing, and frees nothing.
    EXPECT_EQ(storedIds(), (std::multiset<std::string>{"id0", "id1"}));
    EXPECT_EQ(drainPool(), std::vector<std::string>{});

    // Deleted, a code is free once, however often its appointment is deleted.
    EXPECT_TRUE(appointments().deleteAppointments({"id1"}));
    EXPECT_TRUE(appointments().deleteAppointments({"id1"}));
    EXPECT_EQ(drainPool(), std::vector<std::string>{"0008"});
}

TEST_F(AuthCodePool, ManagerBuildsThePoolFromTheTableWhenFirstUsed)
{
    // The manager is made once per process: make it in a fresh one, after a code is stored.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_TRUE(AppointmentSession::insert(appointment("a", "0000")));
    EXPECT_EXIT(
        {
            const auto codes = drainPool();
            const bool pooled = std::count(codes.begin(), codes.end(), "0000") != 0;
            std::exit(codes.size() == 9999 && !pooled ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(AuthCodePool, CodesAreDrawnInNoFixedOrder)
{
    // Two draws of the whole pool in the same order would mean a predictable sequence; the
    // chance of that with random draws is nil.
    rebuildWith({});
    const auto first = drainPool();
    ASSERT_TRUE(appointments().initAuthCodePool());
    const auto second = drainPool();
    EXPECT_NE(first, second);
    EXPECT_FALSE(std::is_sorted(first.begin(), first.end()));
}

class AuthCodePoolConcurrency : public AuthCodePool {};

TEST_F(AuthCodePoolConcurrency, ThreadsTakingAndGivingBackNeverShareACode)
{
    rebuildWith({});
    constexpr int kThreads = 8;
    std::mutex takenMutex;
    std::vector<std::string> taken;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            std::vector<std::string> mine;
            int draws = 0;
            for (std::string code = appointments().allocAuthCode(); !code.empty(); code = appointments().allocAuthCode()) {
                // Half the threads give one code of every hundred back and take on.
                if (++draws % 100 == 0 && t % 2 == 0) {
                    appointments().releaseAuthCode(code);
                } else {
                    mine.push_back(code);
                }
            }
            std::lock_guard<std::mutex> lock(takenMutex);
            taken.insert(taken.end(), mine.begin(), mine.end());
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    const std::set<std::string> distinct(taken.begin(), taken.end());
    EXPECT_EQ(distinct.size(), taken.size());
    EXPECT_EQ(taken.size(), 10000u);
}

}  // namespace
