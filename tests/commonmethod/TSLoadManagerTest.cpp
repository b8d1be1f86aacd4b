#include "CommonMethod/TSLoadManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/ScratchFolder.h"
#include "keel/LogCapture.h"

namespace fs = std::filesystem;

namespace {

using comm_method::CTSLoadManager;

const std::string kEnglishFixture = std::string(VS_FIXTURES_DIR) + "/translations/English/template.s_en.ts";

TEST(TSLoadManagerTest, LanguageTable)
{
    const char* const expected[][2] = {
        {"English", "en.ts"},     {"Chinese", "zh.ts"},     {"Greek", "gr.ts"},       {"Dutch", "du.ts"},
        {"Czech", "cz.ts"},       {"Slovak", "sl.ts"},      {"French", "fr.ts"},      {"Italian", "it.ts"},
        {"Russian", "ru.ts"},     {"Korean", "ko.ts"},      {"Thai", "th.ts"},        {"zh_TW", "zh_TW.ts"},
        {"Malaysia", "ml.ts"},    {"Hebrew", "hb.ts"},      {"Bulgarian", "bu.ts"},   {"Portuguese", "pt.ts"},
        {"Spainish", "sp.ts"},    {"Polish", "po.ts"},      {"Hungarian", "hg.ts"},   {"Deutsch", "gm.ts"},
        {"Croatian", "cr.ts"},    {"Finnish", "fi.ts"},     {"Vietnamese", "vn.ts"},  {"Japanese", "ja.ts"},
        {"Turkish", "tu.ts"},     {"Danish", "da.ts"},      {"Norwegian", "nw.ts"},   {"Romanian", "ro.ts"},
        {"Slovenian", "sv.ts"},   {"Serbian", "sr.ts"},     {"Estonian", "es.ts"},    {"Swedish", "se.ts"},
        {"Lithuanian", "lt.ts"},  {"PortugueseBrazil", "pb.ts"}, {"Arabic", "ar.ts"}, {"Ukrainian", "uk.ts"},
        {"Indonesia", "id.ts"},
    };
    const int rows = static_cast<int>(sizeof expected / sizeof expected[0]);
    ASSERT_EQ(rows, 37);
    for (int language = 0; language < rows; ++language) {
        EXPECT_EQ(comm_method::getLanguageName(language), expected[language][0]) << language;
        EXPECT_EQ(comm_method::getLanguageFileName(language), expected[language][1]) << language;
    }
    for (const int outside : {37, -1, 1000}) {
        EXPECT_EQ(comm_method::getLanguageName(outside), "") << outside;
        EXPECT_EQ(comm_method::getLanguageFileName(outside), "") << outside;
    }
}

// The program's layout: the .ts file lies in <parent of the program's folder>/translations/<language>/.
TEST(TSLoadManagerTest, LoadsThroughTheProgramsTranslationsLayout)
{
    support::Folder install;
    fs::create_directories(install("/bin"));
    support::writeFile(install("/translations/English/template.s_en.ts"), support::readFile(kEnglishFixture));
    const std::string exeDir = install("/bin/");
    const std::string path = exeDir + "/.." + "/translations/" + comm_method::getLanguageName(0) + "/template.s_" +
                             comm_method::getLanguageFileName(0);

    CTSLoadManager manager;
    manager.init();
    Keel::LogCapture capture;
    manager.loadTranslate(path);
    EXPECT_TRUE(capture.records().empty());

    struct Case {
        const char* name;
        const char* source;
        const char* translation;
    };
    const Case cases[] = {
        {"a later message with the same source wins", "访客预约", "Appointment"},
        {"an unfinished translation is empty", "Door group", ""},
        {"entity references come back as characters", "Sign-off time", "Check-out & leave"},
        {"a message without translation is skipped", "Message without translation", "Message without translation"},
        {"the next message keeps its own translation", "Next message", "Its own translation"},
        {"an unknown text is itself", "Not in the file", "Not in the file"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(manager.translate(c.source), c.translation) << c.name;
    }
}

TEST(TSLoadManagerTest, NothingIsTranslatedBeforeInit)
{
    CTSLoadManager manager;
    manager.loadTranslate(kEnglishFixture);
    EXPECT_EQ(manager.translate("Next message"), "Next message");
    manager.init();
    EXPECT_EQ(manager.translate("Next message"), "Next message") << "init starts from an empty table";
    manager.loadTranslate(kEnglishFixture);
    EXPECT_EQ(manager.translate("Next message"), "Its own translation");
    manager.init();
    EXPECT_EQ(manager.translate("Next message"), "Its own translation") << "only the first init clears";
}

TEST(TSLoadManagerTest, UnreadableOrMalformedFilesAddNothing)
{
    support::Folder folder;
    const std::string missing = folder("/English/template.s_en.ts");
    support::writeFile(folder("/broken.ts"), "<TS><context><message><source>a</source>");

    CTSLoadManager manager;
    manager.init();
    Keel::LogCapture capture;
    manager.loadTranslate(missing);
    EXPECT_TRUE(capture.has(Keel::LogLevel::Error, "Faild to load translate file [" + missing + "]."));
    capture.clear();
    manager.loadTranslate(folder("/broken.ts"));
    ASSERT_EQ(capture.records().size(), 1u) << "only the document's own parse error";
    EXPECT_EQ(capture.records()[0].message.rfind("read xml faild, error ", 0), 0u);
    EXPECT_EQ(manager.translate("a"), "a");
}

TEST(TSLoadManagerTest, TranslatesFromManyThreadsWhileLoading)
{
    CTSLoadManager manager;
    manager.init();
    std::vector<std::thread> readers;
    for (int i = 0; i < 4; ++i) {
        readers.emplace_back([&manager] {
            for (int n = 0; n < 200; ++n) {
                const std::string text = manager.translate("Next message");
                EXPECT_TRUE(text == "Next message" || text == "Its own translation") << text;
            }
        });
    }
    for (int n = 0; n < 5; ++n) {
        manager.loadTranslate(kEnglishFixture);
    }
    for (std::thread& reader : readers) {
        reader.join();
    }
    EXPECT_EQ(manager.translate("Next message"), "Its own translation");
}

}  // namespace
