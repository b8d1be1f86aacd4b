// The player is started through Keel::ProcessUtil::LaunchApp with the command line the search
// window writes: here the player stand-in, found at <program folder>/../Player/Player, records the
// argument list it was given.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "JSONStruct/JsonText.h"
#include "support/ScratchFolder.h"
#include "host/HostTestKit.h"
#include "keel/FileUtil.h"
#include "ui/Widgets/ProcessUtil.h"

namespace {

using Strings = std::vector<std::string>;

// The starts that the stand-in recorded in `path`, one JSON line each.
std::vector<std::string> recordedLines(const std::string& path)
{
    std::vector<std::string> lines;
    std::istringstream text(support::readFile(path));
    for (std::string line; std::getline(text, line);) {
        lines.push_back(line);
    }
    return lines;
}

TEST(PlayerLaunch, ThePlayerGetsEachPartAsOneArgumentWithoutAShellOrACut)
{
    const support::Folder folder;
    const std::string record = folder("/player.jsonl");
    support::Env recordEnv("VS_PLAYER_RECORD", record);
    const std::string player = Keel::FileUtil::GetCurExeDir() + "../Player\\Player.exe";

    const std::string shellWords = "/clips/a clip; touch " + folder("/touched") + " $(id) `id` 'x' *.mp4";
    const std::string longPath = "/clips/" + std::string(4000, 'c') + ".mp4";
    const std::vector<Strings> arguments{{"1", "0", shellWords}, {"34", "0", longPath}};
    for (const Strings& args : arguments) {
        const size_t before = recordedLines(record).size();
        const std::string commandLine = player + " " + args[0] + " " + args[1] + " \"" + args[2] + "\"";
        ASSERT_TRUE(Keel::ProcessUtil::LaunchApp(commandLine, false, false, nullptr)) << args[2];
        ASSERT_TRUE(support::eventually([&] { return recordedLines(record).size() == before + 1; })) << args[2];

        const protocol::JsonPtr start(cJSON_Parse(recordedLines(record).back().c_str()));
        ASSERT_NE(start, nullptr);
        Strings got;
        for (const cJSON* item : hosttest::elements(cJSON_GetObjectItemCaseSensitive(start.get(), "arguments"))) {
            got.push_back(item->valuestring);
        }
        EXPECT_EQ(got, args);
        EXPECT_EQ(std::filesystem::weakly_canonical(hosttest::text(start.get(), "program")),
                  std::filesystem::weakly_canonical(VS_PLAYER_PROGRAM));
    }
    EXPECT_FALSE(std::filesystem::exists(folder("/touched"))) << "a shell ran the command line";

    // A line that names no program, or one that does not exist, starts nothing.
    for (const std::string& line : {std::string(), std::string("   "), folder("/NoPlayer.exe") + " 1 0 x"}) {
        EXPECT_FALSE(Keel::ProcessUtil::LaunchApp(line, false, false, nullptr)) << line;
    }
}

}  // namespace
