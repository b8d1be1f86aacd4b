// A visitor terminal's employee card (eventType 1603, answered with command 11001) and its search
// among the visitor records (eventType 1604, answered in batches with command 11002).

#include <ctime>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Communication/LpcInterface.h"
#include "DatabaseSession/VisitorRecordSession.h"
#include "FailingReads.h"
#include "JSONStruct/AlarmEventNotifyRecords.h"
#include "JSONStruct/VisitorTerminalRecords.h"
#include "Task/EmployeeAuthEventConfirmTask.h"
#include "Task/VisitorInfoSearchEventConfirmTask.h"
#include "keel/WallClock.h"
#include "TerminalEventsKit.h"
#include "keel/Clock.h"
#include "keel/TimeUtil.h"

namespace {

using handlertest::insertRow;
using Keel::LogLevel;
using terminaltest::TerminalCommand;

std::shared_ptr<protocol::AlarmMessageNotifyData> searchAlarm(int eventType, const std::string& detail)
{
    auto alarm = std::make_shared<protocol::AlarmMessageNotifyData>();
    alarm->alarmContent.eventType = eventType;
    alarm->alarmContent.detail = detail;
    alarm->alarmContent.deviceGuid = "T1";
    return alarm;
}

// A JSON text printed without blanks, for comparing.
std::string compactSearch(const std::string& text)
{
    const protocol::JsonPtr root = VS_PARSE_JSON_TEXT(text);
    char* printed = cJSON_PrintUnformatted(root.get());
    std::string out = printed != nullptr ? printed : "";
    cJSON_free(printed);
    return out;
}

// ---- employee card --------------------------------------------------------------------------

class TerminalEventsEmployeeAuth : public terminaltest::TerminalTest {
protected:
    void authenticate(const std::string& cardNo)
    {
        protocol::EmployeeAuthEvent event;
        event.uuid = "E1";
        event.cardNo = cardNo;
        visitorserver::EmployeeAuthEventConfirmTask task(searchAlarm(1603, visitorserver::toJsonString(event)));
        task.Exec();
    }
};

// `t` (rounded down to its minute) as a UTC text without seconds: "2026-12-16T01:30Z".
std::string utcMinutes(time_t t)
{
    struct tm parts {};
    gmtime_r(&t, &parts);
    char text[32];
    std::strftime(text, sizeof(text), "%Y-%m-%dT%H:%MZ", &parts);
    return text;
}

// The card's owner may register visitors within the owner's validity, both ends included.
TEST_F(TerminalEventsEmployeeAuth, TheCardOwnersValidityDecides)
{
    Keel::ScopedTestWallClock clock;  // the wall clock stands still
    const time_t now = Keel::WallClock::Now();
    const auto at = [now](time_t offset) { return Keel::TimeUtil::TimeT2LocalTimeStrISO(now + offset); };
    const struct {
        const char* name;
        bool known;
        terminaltest::Validity validity;
        bool enabled;
        const char* line;
    } cases[] = {
        {"valid from yesterday to tomorrow", true, {at(-86400), at(86400)}, true, "Employee card Enabled.CardNo[***3456]"},
        {"valid up to this second", true, {at(-86400), at(0)}, true, "Employee card Enabled.CardNo[***3456]"},
        {"validity ended a second ago", true, {at(-86400), at(-1)}, false, "Employee card expired.CardNo[***3456]"},
        {"validity starts in a second", true, {at(1), at(86400)}, false, "Employee card expired.CardNo[***3456]"},
        {"no start of validity", true, {"", at(86400)}, false, "Employee card expired.CardNo[***3456]"},
        {"no end of validity", true, {at(-86400), ""}, false, "Employee card expired.CardNo[***3456]"},
        {"an unreadable start", true, {"yesterday", at(86400)}, false, "Employee card expired.CardNo[***3456]"},
        {"ends in UTC without seconds, an hour on", true,
         {at(-86400), utcMinutes(now + 3600)}, true,
         "Employee card Enabled.CardNo[***3456]"},
        {"a card the framework does not know", false, {}, false,
         "confirm employee auth event is not visitorRegeiter, Request Person Failed.CardNo[***3456]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        if (c.known) {
            framework->addPerson("8800123456", c.validity);
        }
        authenticate("8800123456");

        EXPECT_TRUE(log.has(LogLevel::Info, c.line));
        const std::vector<TerminalCommand> commands = framework->commands();
        ASSERT_EQ(commands.size(), 1u);
        EXPECT_EQ(commands[0].device, "T1");
        EXPECT_EQ(commands[0].command, 11001);
        EXPECT_EQ(compactSearch(commands[0].inBuffer),
                  std::string(R"({"EmployeeAuthEventConfirm":{"uuid":"E1","visitorRegeiterEnabled":)") +
                      (c.enabled ? "true" : "false") + "}}");
        const auto queries = framework->bodiesOf(courier::RequestKind::FindPersonByCardNo);
        ASSERT_EQ(queries.size(), 1u);
        EXPECT_EQ(compactSearch(queries[0]),
                  R"({"cardQueryCondition":{"personnelInfo":true,"queryType":"basic","cardNo":"8800123456"}})");
    }
}

TEST_F(TerminalEventsEmployeeAuth, UnreadableEventsAndUnreachableTerminalsAreLogged)
{
    visitorserver::EmployeeAuthEventConfirmTask unreadable(searchAlarm(1603, "{\"VisitorEvent\": {}}"));
    unreadable.Exec();
    EXPECT_TRUE(log.has(LogLevel::Error,
                        R"(confirm employee auth Event Parse Json Failed, error json[{"VisitorEvent": {}}])"));
    EXPECT_TRUE(framework->commands().empty());

    framework->setUnreachable("T1");
    authenticate("C1");
    EXPECT_TRUE(log.has(LogLevel::Error, "Confirm EmployeeAuth Event Error, device[T1], CardNo[***], error[60-5003]"));
    EXPECT_EQ(framework->commands().size(), 1u);
}

// ---- visitor search -------------------------------------------------------------------------

class TerminalEventsSearch : public terminaltest::TerminalTest {
protected:
    static void storeVisitors(size_t count)
    {
        std::vector<visitorserver::VisitorRecordInfo> rows(count);
        for (size_t i = 0; i < count; ++i) {
            rows[i].VisitorRecordID = "R" + std::to_string(i);
            rows[i].Uuid = "V" + std::to_string(i);
            rows[i].RegisterStatus = "registered";
        }
        EXPECT_TRUE(visitorserver::VisitorRecordSession::insertList(rows));
    }

    void search(const protocol::VisitorInfoSearchEvent& event)
    {
        visitorserver::VisitorInfoSearchEventConfirmTask task(searchAlarm(1604, visitorserver::toJsonString(event)));
        task.Exec();
    }

    static protocol::VisitorInfoSearchEvent everyone()
    {
        protocol::VisitorInfoSearchEvent event;
        event.searchID = "S1";
        return event;
    }

    static std::vector<protocol::VisitorInfoSearchEventConfirm> answersOf(const std::vector<TerminalCommand>& commands)
    {
        std::vector<protocol::VisitorInfoSearchEventConfirm> answers;
        for (const TerminalCommand& command : commands) {
            EXPECT_EQ(command.command, 11002);
            answers.emplace_back();
            EXPECT_TRUE(protocol::TParseJSONStr(answers.back(), command.inBuffer));
        }
        return answers;
    }
};

// The matches go out in batches of 1000, each visitor exactly once; every batch but the last says
// "MORE".
TEST_F(TerminalEventsSearch, TheMatchesGoOutInBatchesOfAThousand)
{
    const struct {
        size_t found;
        std::vector<std::pair<const char*, int>> batches;  // (responseStatusStrg, numOfMatches)
    } cases[] = {
        {0, {{"NO MATCH", 0}}},
        {1000, {{"OK", 1000}}},
        {1001, {{"MORE", 1000}, {"OK", 1}}},
        {2500, {{"MORE", 1000}, {"MORE", 1000}, {"OK", 500}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.found);
        reset();
        storeVisitors(c.found);
        search(everyone());

        const auto answers = answersOf(framework->commands());
        ASSERT_EQ(answers.size(), c.batches.size());
        std::set<std::string> sent;
        for (size_t i = 0; i < answers.size(); ++i) {
            EXPECT_EQ(answers[i].searchID, "S1");
            EXPECT_EQ(answers[i].responseStatusStrg, c.batches[i].first);
            EXPECT_EQ(answers[i].numOfMatches, c.batches[i].second);
            EXPECT_EQ(answers[i].totalMatches, static_cast<int>(c.found));
            EXPECT_EQ(answers[i].visitorInfo.size(), static_cast<size_t>(c.batches[i].second));
            for (const protocol::Visitor& visitor : answers[i].visitorInfo) {
                EXPECT_TRUE(sent.insert(visitor.uuid).second) << visitor.uuid << " sent twice";
            }
        }
        EXPECT_EQ(sent.size(), c.found);
        EXPECT_TRUE(log.has(LogLevel::Error, "Confirm VisitorInfoSearch  Json return"));
    }
}

// A batch the terminal missed is sent once more as the final answer; nothing follows it.
TEST_F(TerminalEventsSearch, AMissedBatchIsRepeatedAsTheFinalAnswer)
{
    storeVisitors(2500);
    framework->setAcceptance([](const TerminalCommand&, size_t n) { return n != 0; });
    search(everyone());

    const auto answers = answersOf(framework->commands());
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0].responseStatusStrg, "MORE");
    EXPECT_EQ(answers[1].responseStatusStrg, "OK");
    EXPECT_EQ(answers[1].numOfMatches, 1000);
    EXPECT_EQ(answers[1].totalMatches, 1000) << "the final answer counts the visitors sent";
    EXPECT_EQ(answers[1].visitorInfo.size(), 1000u);
    EXPECT_EQ(answers[1].visitorInfo.front().uuid, answers[0].visitorInfo.front().uuid);
    EXPECT_EQ(log.count(LogLevel::Error, "Confirm VisitorInfoSearch Event Error, error[60-5003]"), 1u);
}

// A batch that cannot be read once the search answers: the batch read ahead before the first
// answer went out ends the search as its final answer, and counts the visitors sent.
TEST_F(TerminalEventsSearch, ABatchThatCannotBeReadEndsTheSearchWithAFinalAnswer)
{
    storeVisitors(2500);
    std::unique_ptr<handlertest::FailingReads> failing;
    framework->setAcceptance([&](const TerminalCommand&, size_t n) {
        if (n == 0) {
            failing = std::make_unique<handlertest::FailingReads>("VisitorRecord");
        }
        return true;
    });
    search(everyone());
    failing.reset();

    const auto answers = answersOf(framework->commands());
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0].responseStatusStrg, "MORE");
    EXPECT_EQ(answers[0].totalMatches, 2500);
    EXPECT_EQ(answers[1].responseStatusStrg, "OK");
    EXPECT_EQ(answers[1].numOfMatches, 1000);
    EXPECT_EQ(answers[1].totalMatches, 2000);
    EXPECT_NE(answers[1].visitorInfo.front().uuid, answers[0].visitorInfo.front().uuid);
    EXPECT_TRUE(log.has(LogLevel::Error, "Confirm VisitorInfoSearch Event Error, the visitor records cannot be read; "
                                         "this answer ends the search."));
}

// A found visitor as the terminal reads it: empty texts left out, the groups with their names.
TEST_F(TerminalEventsSearch, AFoundVisitorCarriesItsGroupsByName)
{
    insertRow("VisitAccessGroup", {{"AccessGroupGuid", "G1"}, {"GroupName", "Lobby"}});
    insertRow("VisitAccessGroup", {{"AccessGroupGuid", "G2"}, {"GroupName", "Hall"}});
    insertRow("VisitorRecord", {{"VisitorRecordID", "R1"}, {"Uuid", "V1"}, {"Name", "Bo"}, {"Gender", 0},
                                {"Phone", "5551234"}, {"ORCodeEnabled", 1}, {"AccompanyingPersonnelNumber", 2},
                                {"RegisterStatus", "registered"}, {"AccessGroupGuid", "G1;G2;gone"}});
    insertRow("VisitorRecord", {{"VisitorRecordID", "R2"}, {"Uuid", "V2"}, {"Gender", 1}, {"Phone", "12345"}});
    insertRow("VisitorRecord", {{"VisitorRecordID", "R3"}, {"Uuid", "V3"}, {"Gender", 2}, {"Phone", "91234"}});
    insertRow("VisitorRecord", {{"VisitorRecordID", "R4"}, {"Uuid", "V4"}, {"Gender", 1}, {"Phone", "01234"}});
    protocol::VisitorInfoSearchEvent event = everyone();
    event.phoneNo = "1234";
    search(event);

    const auto commands = framework->commands();
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(compactSearch(commands[0].inBuffer),
              R"({"VisitorInfoSearchEventConfirm":{"searchID":"S1","responseStatusStrg":"OK","numOfMatches":3,)"
              R"("totalMatches":3,"VisitorInfo":[)"
              R"({"uuid":"V1","name":"Bo","certificateType":"ID","phoneNo":"5551234","ORCodeEnabled":true,)"
              R"("entourageNum":2,"registerStatus":"registered","VisitorRightList":[{"uuid":"G1","remark":"Lobby"},)"
              R"({"uuid":"G2","remark":"Hall"},{}]},)"
              R"({"uuid":"V3","sex":"female","certificateType":"ID","phoneNo":"91234","ORCodeEnabled":false,)"
              R"("entourageNum":0},)"
              R"({"uuid":"V4","sex":"male","certificateType":"ID","phoneNo":"01234","ORCodeEnabled":false,)"
              R"("entourageNum":0}]}})");
}

// The phone number is matched as a literal suffix: "%" and "_" match only themselves.
TEST_F(TerminalEventsSearch, ThePhoneSuffixHasNoWildcards)
{
    insertRow("VisitorRecord", {{"VisitorRecordID", "R1"}, {"Uuid", "V1"}, {"Phone", "555%1"}});
    insertRow("VisitorRecord", {{"VisitorRecordID", "R2"}, {"Uuid", "V2"}, {"Phone", "55591"}});
    insertRow("VisitorRecord", {{"VisitorRecordID", "R3"}, {"Uuid", "V3"}, {"Phone", "1"}});
    const struct {
        const char* phone;
        int matches;
    } cases[] = {{"%1", 1}, {"_1", 0}, {"%", 0}, {"91", 1}, {"1", 3}, {"X55591", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.phone);
        const size_t before = framework->commands().size();
        protocol::VisitorInfoSearchEvent event = everyone();
        event.phoneNo = c.phone;
        search(event);
        const auto commands = framework->commands();
        ASSERT_EQ(commands.size(), before + 1);
        protocol::VisitorInfoSearchEventConfirm answer;
        ASSERT_TRUE(protocol::TParseJSONStr(answer, commands.back().inBuffer));
        EXPECT_EQ(answer.totalMatches, c.matches);
    }
}

TEST_F(TerminalEventsSearch, AnUnreadableSearchIsNotAnswered)
{
    visitorserver::VisitorInfoSearchEventConfirmTask task(searchAlarm(1604, "not json"));
    task.Exec();
    EXPECT_TRUE(log.has(LogLevel::Error, "Confirm VisitorInfoSearch Event Parse Json Failed, error json[not json]"));
    EXPECT_TRUE(framework->commands().empty());
}

// A search whose records cannot be read is not answered as if nothing matched: no answer, and
// the failure logged.
TEST_F(TerminalEventsSearch, ASearchWhoseRecordsCannotBeReadIsNotAnsweredAsNoMatch)
{
    storeVisitors(3);
    {
        const handlertest::FailingReads failing("VisitorRecord");
        search(everyone());
    }
    EXPECT_TRUE(framework->commands().empty());
    EXPECT_TRUE(log.has(LogLevel::Error,
                        "Confirm VisitorInfoSearch Event Error, the visitor records cannot be read; no answer is sent."));
}

}  // namespace
