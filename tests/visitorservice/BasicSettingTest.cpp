#include "Logic/BasicSettingLogic.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "DatabaseSession/BasicSettingSession.h"
#include "JSONStruct/BasicSettingRecords.h"
#include "RefusedWrites.h"
#include "RouteTestKit.h"

namespace {

// The visit reason's name ("" without one); "<failed>" when the read failed.
std::string reasonNameOf(const std::string& visitReasonId)
{
    std::string name;
    return visitorserver::VisitReasonSession::queryName(name, visitReasonId) ? name : "<failed>";
}

using handlertest::database;
using handlertest::insertRow;
using handlertest::Reply;
using handlertest::rowCount;
using visitorserver::BasicSettingInfo;
using visitorserver::BasicSettingSession;
using visitorserver::VisitReasonInfo;
using visitorserver::VisitReasonSession;

visitorserver::CBasicSettingLogic& settingLogic()
{
    return Keel::CSingleton<visitorserver::CBasicSettingLogic>::Instance();
}

class BasicSettingTest : public handlertest::RouteTest {
protected:
    void SetUp() override
    {
        handlertest::RouteTest::SetUp();
        ASSERT_TRUE(database().execute("DELETE FROM BasicSetting"));
    }
};

// The wire keys of the seventeen lists with the column that stores each, in record order.
const std::vector<std::pair<std::string, std::string>> kListKeys = {
    {"name", "Name"},
    {"gender", "Gender"},
    {"phone", "Phone"},
    {"visitExpectTime", "VisitExpectTime"},
    {"leaveExpectTime", "LeaveExpectTime"},
    {"visitReasonID", "VisitReason"},
    {"receptionistID", "Receptionist"},
    {"organization", "Organization"},
    {"accessPointGroup", "AccessPointGroup"},
    {"accompanyingPersonnelNumber", "AccompanyingPersonnelNumber"},
    {"identityType", "IdentityType"},
    {"identityCode", "IdentityCode"},
    {"plateCode", "PlateCode"},
    {"company", "Company"},
    {"belongings", "Belongs"},
    {"address", "Address"},
    {"remark", "Remark"},
};

std::string setReply(const std::string& members)
{
    std::string reply;
    settingLogic().setBasicSetting(reply, R"({"basicSetting": {)" + members + "}}");
    return reply;
}

Reply get()
{
    std::string reply;
    settingLogic().getBasicSetting(reply);
    return Reply(reply);
}

// The numbers of the reply's array `key`, in order.
std::vector<int> numbersOf(const Reply& answer, const std::string& key)
{
    std::vector<int> numbers;
    const cJSON* array = cJSON_GetObjectItemCaseSensitive(answer.data, key.c_str());
    EXPECT_TRUE(cJSON_IsArray(array)) << key;
    const cJSON* item = nullptr;
    cJSON_ArrayForEach(item, array)
    {
        numbers.push_back(item->valueint);
    }
    return numbers;
}

std::string storedColumn(const std::string& column)
{
    RowKit::CSQLite3Recordset records;
    EXPECT_TRUE(database().execute("SELECT " + column + " FROM BasicSetting", records));
    return records.IsEOF() ? "<no row>" : records.GetString(column);
}

TEST_F(BasicSettingTest, SetThenGetGivesEveryListBackUnderItsOwnKeyInOrder)
{
    // Each list holds its own position, so a list stored in or read from the wrong column shows.
    std::string members;
    for (size_t i = 0; i < kListKeys.size(); ++i) {
        members += "\"" + kListKeys[i].first + "\": [" + std::to_string(i) + ", -1, " + std::to_string(i) + "], ";
    }
    const Reply stored(setReply(members + R"("appointmentDay": 7, "visitReasonList": [])"));
    EXPECT_EQ(stored.code, "0-0");
    EXPECT_EQ(stored.msg, "");
    EXPECT_EQ(stored.data, nullptr);
    EXPECT_EQ(rowCount("BasicSetting"), 1);
    EXPECT_EQ(storedColumn("Belongs"), "14,-1,14");
    EXPECT_EQ(storedColumn("Address"), "15,-1,15");
    EXPECT_EQ(storedColumn("Remark"), "16,-1,16");

    const Reply answer = get();
    ASSERT_EQ(answer.code, "0-0");
    for (size_t i = 0; i < kListKeys.size(); ++i) {
        EXPECT_EQ(numbersOf(answer, kListKeys[i].first), (std::vector<int>{int(i), -1, int(i)})) << kListKeys[i].first;
    }
    EXPECT_EQ(cJSON_GetObjectItemCaseSensitive(answer.data, "appointmentDay")->valueint, 7);
}

TEST_F(BasicSettingTest, AbsentListsAreStoredEmptyAndReasonsWithoutIdGetOne)
{
    const Reply stored(setReply(R"("name": [1, 0], "visitReasonList": [
        {"visitReasonGuid": "R1", "Name": "O'Neil's meeting"}, {"visitReasonGuid": "", "Name": "delivery"}])"));
    ASSERT_EQ(stored.code, "0-0");
    EXPECT_EQ(storedColumn("Gender"), "");

    const Reply answer = get();
    EXPECT_EQ(numbersOf(answer, "name"), (std::vector<int>{1, 0}));
    EXPECT_TRUE(numbersOf(answer, "gender").empty());
    EXPECT_EQ(cJSON_GetObjectItemCaseSensitive(answer.data, "appointmentDay")->valueint, 0);
    const auto reasons = answer.dataAs<protocol::QueryBasicSettingResult>().visitReasonResultList;
    ASSERT_EQ(reasons.size(), 2u);
    EXPECT_EQ(reasons[0].visitReasonGuid, "R1");
    EXPECT_EQ(reasons[0].reasonName, "O'Neil's meeting");
    EXPECT_EQ(reasons[1].visitReasonGuid.size(), 32u);
    EXPECT_EQ(reasons[1].reasonName, "delivery");
    EXPECT_EQ(reasonNameOf(reasons[1].visitReasonGuid), "delivery");
    EXPECT_EQ(reasonNameOf("R1"), "O'Neil's meeting");
    EXPECT_EQ(reasonNameOf("R9"), "");
}

TEST_F(BasicSettingTest, EachSetReplacesSettingsAndTheWholeReasonList)
{
    setReply(R"("phone": [1], "visitReasonList": [{"visitReasonGuid": "R1", "Name": "a"}, {"visitReasonGuid": "R2", "Name": "b"}])");
    setReply(R"("phone": [2], "visitReasonList": [{"visitReasonGuid": "R3", "Name": "c"}])");
    EXPECT_EQ(rowCount("BasicSetting"), 1);
    const Reply answer = get();
    EXPECT_EQ(numbersOf(answer, "phone"), (std::vector<int>{2}));
    const auto reasons = answer.dataAs<protocol::QueryBasicSettingResult>().visitReasonResultList;
    ASSERT_EQ(reasons.size(), 1u);
    EXPECT_EQ(reasons[0].visitReasonGuid, "R3");
    EXPECT_EQ(reasonNameOf("R1"), "");  // an appointment naming it now gets no name
}

TEST_F(BasicSettingTest, WithoutASettingsRowGetRepliesEmptyAndReadsNoReasons)
{
    insertRow("VisitReason", {{"VisitReasonID", "R1"}, {"Name", "orphan"}});
    BasicSettingInfo setting;
    setting.AppointmentDay = 5;
    EXPECT_TRUE(BasicSettingSession::query(setting));
    EXPECT_EQ(setting.AppointmentDay, 5);  // untouched
    EXPECT_TRUE(setting.visitReasons.empty());

    const Reply answer = get();
    ASSERT_EQ(answer.code, "0-0");
    for (const auto& key : kListKeys) {
        EXPECT_TRUE(numbersOf(answer, key.first).empty()) << key.first;
    }
    EXPECT_EQ(cJSON_GetObjectItemCaseSensitive(answer.data, "appointmentDay")->valueint, 0);
    const cJSON* reasons = cJSON_GetObjectItemCaseSensitive(answer.data, "visitReasonResultList");
    ASSERT_TRUE(cJSON_IsArray(reasons));
    EXPECT_EQ(cJSON_GetArraySize(reasons), 0);
}

TEST_F(BasicSettingTest, BodyThatIsNotTheSettingRecordIsRefusedAndChangesNothing)
{
    setReply(R"("gender": [3], "visitReasonList": [{"visitReasonGuid": "R1", "Name": "a"}])");
    for (const std::string body : {"", "{", R"({"basic": {"gender": [4]}})"}) {
        SCOPED_TRACE(body);
        std::string reply;
        settingLogic().setBasicSetting(reply, body);
        const Reply answer(reply);
        EXPECT_EQ(answer.code, "31-7");
        EXPECT_EQ(answer.msg, "Parse Json Failed.");
    }
    EXPECT_EQ(storedColumn("Gender"), "3");
    EXPECT_EQ(reasonNameOf("R1"), "a");
}

// A save the database refuses part-way answers the database failure and leaves the settings and
// reasons of the save before it.
TEST_F(BasicSettingTest, ASaveRefusedPartWayLeavesTheEarlierSettingsAndReasons)
{
    ASSERT_EQ(Reply(setReply(R"("phone": [1], "visitReasonList": [{"visitReasonGuid": "R1", "Name": "a"}])")).code,
              "0-0");
    struct Case {
        const char* operation;
        const char* table;
        const char* when;
    };
    const Case cases[] = {
        {"DELETE", "BasicSetting", ""},
        {"INSERT", "BasicSetting", ""},
        {"DELETE", "VisitReason", ""},
        {"INSERT", "VisitReason", "NEW.Name = 'second'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.operation) + " " + c.table);
        handlertest::RefusedWrites refused(c.operation, c.table, c.when);
        const Reply answer(setReply(R"("phone": [2], "visitReasonList": [{"visitReasonGuid": "R2", "Name": "first"},
            {"visitReasonGuid": "R3", "Name": "second"}])"));
        EXPECT_EQ(answer.code, "0-5");
        EXPECT_EQ(answer.msg, "Save Test Failed.");
        EXPECT_EQ(rowCount("BasicSetting"), 1);
        EXPECT_EQ(storedColumn("Phone"), "1");
        EXPECT_EQ(rowCount("VisitReason"), 1);
        EXPECT_EQ(reasonNameOf("R1"), "a");
    }
}

// Two clients saving at once: the stored settings and reasons are those of one save, never a mix.
class BasicSettingConcurrency : public BasicSettingTest {};

TEST_F(BasicSettingConcurrency, ConcurrentSavesLeaveOneSettingsRowAndOneSavesReasons)
{
    constexpr int kClients = 4;
    constexpr int kRounds = 20;
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c) {
        clients.emplace_back([c] {
            BasicSettingInfo setting;
            setting.AppointmentDay = c;
            for (int r = 0; r < 3; ++r) {
                setting.visitReasons.push_back({"client" + std::to_string(c) + "-" + std::to_string(r), "reason"});
            }
            for (int round = 0; round < kRounds; ++round) {
                EXPECT_TRUE(Keel::CSingleton<visitorserver::BasicSettingManager>::Instance().setBasicSetting(setting));
            }
        });
    }
    for (std::thread& client : clients) {
        client.join();
    }
    EXPECT_EQ(rowCount("BasicSetting"), 1);
    BasicSettingInfo setting;
    EXPECT_TRUE(Keel::CSingleton<visitorserver::BasicSettingManager>::Instance().getBasicSetting(setting));
    ASSERT_EQ(setting.visitReasons.size(), 3u);
    for (const VisitReasonInfo& reason : setting.visitReasons) {
        EXPECT_EQ(reason.VisitReasonID.substr(0, reason.VisitReasonID.find('-')),
                  "client" + std::to_string(setting.AppointmentDay));
    }
}

}  // namespace
