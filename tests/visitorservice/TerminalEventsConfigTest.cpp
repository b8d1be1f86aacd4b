// The configuration of visitor terminals: the right list (command 11003) and the advanced
// parameters (command 11004) of a terminal that logged in, and the right list pushed to every
// terminal by the route "config/visitorRight" (VisitorConfigTaskManager::setRightConfig).

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "JSONStruct/DeviceListRecords.h"
#include "Logic/VisitorConfigTaskManager.h"
#include "Task/VisitorConfigTask.h"
#include "TerminalEventsKit.h"

namespace {

using handlertest::insertRow;
using Keel::LogLevel;
using terminaltest::TerminalCommand;

std::string compact(const cJSON* node)
{
    char* printed = cJSON_PrintUnformatted(node);
    std::string out = printed != nullptr ? printed : "";
    cJSON_free(printed);
    return out;
}

std::string compact(const std::string& text)
{
    const protocol::JsonPtr root = VS_PARSE_JSON_TEXT(text);
    return compact(root.get());
}

const char kThreeGroups[] =
    R"({"VisitorRightListCfg":{"VisitorRightList":[{"uuid":"G1","remark":"Lobby"},{"uuid":"G2","remark":"Hall"},)"
    R"({"uuid":"G3"}]}})";

class TerminalEventsConfig : public terminaltest::TerminalTest {
protected:
    static void storeThreeGroups()
    {
        insertRow("VisitAccessGroup",
                  {{"AccessGroupGuid", "G1"}, {"GroupName", "Lobby"}, {"DefaultGroup", 1}, {"Description", "front"}});
        insertRow("VisitAccessGroup", {{"AccessGroupGuid", "G2"}, {"GroupName", "Hall"}});
        insertRow("VisitAccessGroup", {{"AccessGroupGuid", "G3"}, {"GroupName", ""}});
    }
};

// A terminal that logs in gets the groups, uuid and remark only, and the three switches, never
// the interval.
TEST_F(TerminalEventsConfig, ALoggedInTerminalGetsTheRightListAndTheSwitches)
{
    storeThreeGroups();
    visitorserver::VisitorRightListCfgTask(std::string("T1")).Exec();
    visitorserver::VisitorAdvanceParamCfgTask(std::string("T1")).Exec();

    const std::vector<TerminalCommand> commands = framework->commands();
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[0].device, "T1");
    EXPECT_EQ(commands[0].command, 11003);
    EXPECT_EQ(compact(commands[0].inBuffer), kThreeGroups);
    EXPECT_EQ(commands[1].device, "T1");
    EXPECT_EQ(commands[1].command, 11004);
    EXPECT_EQ(compact(commands[1].inBuffer),
              R"({"VisitorAdvanceParamCfg":{"autoSyncInfoEnabled":true,"visitorAppointEnabled":true,)"
              R"("currentEventConfirmEnabled":true}})");
}

TEST_F(TerminalEventsConfig, AnUnreachableTerminalIsLoggedOnce)
{
    framework->setUnreachable("T9");
    visitorserver::VisitorRightListCfgTask(std::string("T9")).Exec();
    visitorserver::VisitorAdvanceParamCfgTask(std::string("T9")).Exec();
    EXPECT_TRUE(log.has(LogLevel::Error, "Config VisitorRightListCfg Error, device[T9], error[60-5003]"));
    EXPECT_TRUE(log.has(LogLevel::Error, "Config VisitorAdvanceParamCfgTask Error, device[T9], error[60-5003]"));
    EXPECT_EQ(framework->commands().size(), 2u);
}

// Every visitor terminal of the device list is tried in turn; the reply is a success that tells
// each terminal's outcome.
TEST_F(TerminalEventsConfig, SetRightConfigTriesEveryTerminalAndRepliesEachOutcome)
{
    const struct {
        const char* name;
        std::vector<terminaltest::ListedTerminal> terminals;
        bool listAnswers;
        const char* results;  // the reply's "rightListResult"
    } cases[] = {
        {"two terminals, the second unreachable",
         {{"T1", "10.0.0.1", 8000}, {"T2", "10.0.0.2", 8001}},
         true,
         R"([{"guid":"","ip":"10.0.0.1","port":8000,"result":1,"code":""},)"
         R"({"guid":"","ip":"10.0.0.2","port":8001,"result":0,"code":"60-5003"}])"},
        {"no visitor terminal", {}, true, "[]"},
        {"no device list", {{"T1", "10.0.0.1", 8000}}, false, "[]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        storeThreeGroups();
        framework->setTerminals(c.terminals, c.listAnswers);
        framework->setUnreachable("T2");
        std::string reply;
        Keel::CSingleton<visitorserver::VisitorConfigTaskManager>::Instance().setRightConfig(reply);

        const handlertest::Reply answer(reply);
        EXPECT_EQ(answer.code, "0-0");
        EXPECT_EQ(answer.msg, "");
        EXPECT_EQ(compact(cJSON_GetObjectItemCaseSensitive(
                      cJSON_GetObjectItemCaseSensitive(answer.data, "visitorRightConfigResult"), "rightListResult")),
                  c.results);

        const auto queries = framework->bodiesOf(courier::RequestKind::DeviceList);
        ASSERT_EQ(queries.size(), 1u);
        protocol::DeviceQueryCondition query;
        ASSERT_TRUE(protocol::TParseJSONStr(query, queries[0]));
        EXPECT_EQ(query.queryType, 2);
        EXPECT_EQ(query.deviceCategoryFilterList, std::vector<int32_t>{108});

        const std::vector<TerminalCommand> commands = framework->commands();
        ASSERT_EQ(commands.size(), c.listAnswers ? c.terminals.size() : 0u);
        for (size_t i = 0; i < commands.size(); ++i) {
            EXPECT_EQ(commands[i].device, c.terminals[i].guid);
            EXPECT_EQ(commands[i].command, 11003);
            EXPECT_EQ(compact(commands[i].inBuffer), kThreeGroups);
        }
        EXPECT_EQ(log.count(LogLevel::Error, "Config VisitorRightListCfg Error, device[T2], error[60-5003]"),
                  c.terminals.size() == 2 ? 1u : 0u);
    }
}

}  // namespace
