// The player is started through Keel::ProcessUtil::LaunchApp with the program and the arguments
// the search window gives: here the player stand-in, found at <program folder>/../Player/Player
// (or copied into a folder with a blank), records the program and the argument list it was given.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "JSONStruct/JsonText.h"
#include "support/Patience.h"
#include "support/ScratchFolder.h"
#include "host/HostTestKit.h"
#include "keel/FileUtil.h"
#include "ui/Widgets/ProcessUtil.h"

namespace {

using Strings = std::vector<std::string>;

// The starts that the stand-in has recorded in `path`, one JSON line each; a line it is still
// writing (no newline yet) is not one of them.
std::vector<std::string> recordedLines(const std::string& path)
{
    std::vector<std::string> lines;
    std::istringstream text(support::wholeLines(support::readFile(path)));
    for (std::string line; std::getline(text, line);) {
        lines.push_back(line);
    }
    return lines;
}

TEST(PlayerLaunch, ThePlayerGetsEachArgumentWholeWithoutAShellOrACut)
{
    const support::Folder folder;
    const std::string record = folder("/player.jsonl");
    support::Env recordEnv("VS_PLAYER_RECORD", record);
    const std::string player = Keel::FileUtil::GetCurExeDir() + "../Player\\Player.exe";

    // An install folder with a blank in its name, as the suite writes the player's path.
    const std::string installed = folder("/install dir/Player/Player");
    std::filesystem::create_directories(folder("/install dir/Player"));
    std::filesystem::copy_file(VS_PLAYER_PROGRAM, installed);

    struct Case {
        std::string program;
        std::string started;  // the file that must run
        Strings arguments;
    };
    const std::string shellWords = "/clips/a clip; touch " + folder("/touched") + " $(id) `id` 'x' *.mp4";
    const Case cases[] = {
        {player, VS_PLAYER_PROGRAM, {"1", "0", shellWords}},
        {player, VS_PLAYER_PROGRAM, {"34", "0", "/clips/" + std::string(4000, 'c') + ".mp4"}},
        {folder("/install dir/Player\\Player.exe"), installed, {"1", "0", "/clips/my \"best\" clip.mp4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.back().substr(0, 40));
        const size_t before = recordedLines(record).size();
        ASSERT_TRUE(Keel::ProcessUtil::LaunchApp(c.program, c.arguments, false, false, nullptr));
        ASSERT_TRUE(support::eventually([&] { return recordedLines(record).size() == before + 1; }));

        const protocol::JsonPtr start(cJSON_Parse(recordedLines(record).back().c_str()));
        ASSERT_NE(start, nullptr);
        Strings got;
        for (const cJSON* item : hosttest::elements(cJSON_GetObjectItemCaseSensitive(start.get(), "arguments"))) {
            got.push_back(item->valuestring);
        }
        EXPECT_EQ(got, c.arguments);
        EXPECT_EQ(std::filesystem::weakly_canonical(hosttest::text(start.get(), "program")),
                  std::filesystem::weakly_canonical(c.started));
    }
    EXPECT_FALSE(std::filesystem::exists(folder("/touched"))) << "a shell ran the command line";

    // No program, or one that does not exist, starts nothing.
    for (const std::string& program : {std::string(), folder("/NoPlayer.exe")}) {
        EXPECT_FALSE(Keel::ProcessUtil::LaunchApp(program, {"1", "0", "x"}, false, false, nullptr)) << program;
    }
}

}  // namespace
