// The log viewer's start-up pieces: the framework's parameter list, the skin plugins, the
// application's event filter, the toolkit's style-sheet reader and the translations.
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPluginLoader>
#include <QTemporaryDir>
#include <QToolTip>
#include <QTranslator>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/Application/ApplicationEvents.h"
#include "ui/Application/ISkinPlugin.h"
#include "ui/Application/SysParameters.h"
#include "vexaguitoolkit/GuiSetup.h"
#include "viewdeck/Translations.h"

namespace {

// The program's arguments with `list` as the fourth (none when list is null).
Log::SysParameters parse(const char* list)
{
    std::vector<std::string> texts = {"LogViewer", "1234", "2"};
    if (list != nullptr) {
        texts.push_back(list);
    }
    std::vector<char*> argv;
    for (std::string& text : texts) {
        argv.push_back(text.data());
    }
    argv.push_back(nullptr);
    return Log::parseSysParameters(static_cast<int>(texts.size()), argv.data());
}

TEST(LogViewerStartup, TheParameterListIsReadByPosition)
{
    struct Case {
        const char* list;
        const char* skin;
        int language;
        int version;
        int calendar;
        bool config;
        int extra;
    };
    const Case cases[] = {
        {"BlueSkin 1 2 0 0 1", "BlueSkin", 1, 2, 1, true, 0},
        {"NeutralSkin 34 1 7 x 0", "NeutralSkin", 34, 1, 0, true, 7},
        {"GreyRedSkin 1  0 0 2", "GreyRedSkin", 1, 0, 2, true, 0},  // an empty item counts
        {"BlueSkin abc 2 0 0 two", "BlueSkin", 0, 2, 0, true, 0},  // no number: 0
        {"GreyRedSkin 5 2", "BlackRedSkin", 0, 0, 0, false, 0},      // too short: every default
        {"GreyRedSkin 5 2 0 1", "BlackRedSkin", 0, 0, 0, false, 0},
        {nullptr, "BlackRedSkin", 0, 0, 0, false, 0},                 // no list at all
    };
    for (const Case& c : cases) {
        const Log::SysParameters got = parse(c.list);
        const char* name = c.list != nullptr ? c.list : "(none)";
        EXPECT_EQ(got.skin.toStdString(), c.skin) << name;
        EXPECT_EQ(got.language, c.language) << name;
        EXPECT_EQ(got.version, c.version) << name;
        EXPECT_EQ(got.calendarType, c.calendar) << name;
        ASSERT_EQ(got.hasConfig, c.config) << name;
        if (c.config) {
            EXPECT_EQ(got.config.language, c.language) << name;
            EXPECT_EQ(got.config.version, c.version) << name;
            EXPECT_EQ(got.config.extra, c.extra) << name;
            EXPECT_EQ(got.config.skin, c.skin) << name;
        }
    }
    EXPECT_TRUE(VexaGUIToolkit::isRightToLeftLanguage(34));
    EXPECT_TRUE(VexaGUIToolkit::isRightToLeftLanguage(13));
    EXPECT_FALSE(VexaGUIToolkit::isRightToLeftLanguage(1));
}

TEST(LogViewerStartup, EachSkinHasItsFolderAndAnyOtherNameTheDarkOne)
{
    EXPECT_EQ(Log::skinFolder("GreyRedSkin"), "bright");
    EXPECT_EQ(Log::skinFolder("BlueSkin"), "blue");
    EXPECT_EQ(Log::skinFolder("NeutralSkin"), "neutral");
    EXPECT_EQ(Log::skinFolder("BlackRedSkin"), "dark");
    EXPECT_EQ(Log::skinFolder("PurpleSkin"), "dark");
}

// A skin folder holding the test plugin and a file that is no plugin.
class SkinFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_plugin = m_dir.filePath("libTestSkin.so");
        ASSERT_TRUE(QFile::copy(VS_TEST_SKIN_PLUGIN, m_plugin));
        QFile notes(m_dir.filePath("notes.txt"));
        ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
        notes.write("not a plugin");
    }

    QTemporaryDir m_dir;
    QString m_plugin;
};

TEST_F(SkinFolder, APluginIsFoundByOneOfItsKeysAndStaysLoaded)
{
    ISkinPlugin* plugin = Log::findSkinPlugin("LogBlueSkin", m_dir.path());
    ASSERT_NE(plugin, nullptr);
    EXPECT_TRUE(plugin->skinKeys().contains("VexaGUIToolKitBlueSkin"));
    EXPECT_TRUE(QPluginLoader(m_plugin).isLoaded());
    // Found again while loaded: the same plugin, still loaded.
    EXPECT_EQ(Log::findSkinPlugin("VexaGUIToolKitBlueSkin", m_dir.path()), plugin);
    EXPECT_TRUE(QPluginLoader(m_plugin).isLoaded());
}

TEST_F(SkinFolder, APluginWithoutTheKeyIsUnloadedAgain)
{
    EXPECT_EQ(Log::findSkinPlugin("LogGreyRedSkin", m_dir.path()), nullptr);
    EXPECT_EQ(Log::findSkinPlugin("logblueskin", m_dir.path()), nullptr);  // keys are exact
    EXPECT_FALSE(QPluginLoader(m_plugin).isLoaded());
    EXPECT_EQ(Log::findSkinPlugin(QString(), m_dir.path()), nullptr);
    EXPECT_EQ(Log::findSkinPlugin("LogBlueSkin", m_dir.filePath("missing")), nullptr);
}

TEST(LogViewerStartup, ShowEventsMarkTheWidgetAndItsParentsMapped)
{
    QWidget window;
    QWidget middle(&window);
    QLabel label(&middle);
    QEvent show(QEvent::Show);
    EXPECT_FALSE(Log::preprocessApplicationEvent(&label, &show));  // delivered after marking
    for (QWidget* widget : {static_cast<QWidget*>(&label), &middle, &window}) {
        EXPECT_TRUE(widget->testAttribute(Qt::WA_Mapped));
    }
}

TEST(LogViewerStartup, FontAndPaletteChangesAreSwallowed)
{
    QLabel label;
    for (QEvent::Type type : {QEvent::ApplicationFontChange, QEvent::ApplicationPaletteChange}) {
        QEvent event(type);
        EXPECT_TRUE(Log::preprocessApplicationEvent(&label, &event)) << type;
    }
    QEvent other(QEvent::FontChange);
    EXPECT_FALSE(Log::preprocessApplicationEvent(&label, &other));
}

TEST(LogViewerStartup, AToolTipShowsTheToolTipElseTheTextExceptOnLineEdits)
{
    QWidget window;
    window.resize(300, 200);
    window.show();
    QLabel label("Door 1", &window);
    QLineEdit edit("typed", &window);
    QLabel tipped("shown text", &window);
    tipped.setToolTip("the tip");
    QLabel empty(&window);
    const auto toolTipFor = [](QWidget* widget) {
        QHelpEvent event(QEvent::ToolTip, QPoint(1, 1), widget->mapToGlobal(QPoint(1, 1)));
        return Log::preprocessApplicationEvent(widget, &event);
    };

    EXPECT_TRUE(toolTipFor(&tipped));
    EXPECT_EQ(QToolTip::text(), "the tip");
    EXPECT_TRUE(toolTipFor(&label));
    EXPECT_EQ(QToolTip::text(), "Door 1");
    EXPECT_FALSE(toolTipFor(&edit));  // Qt's own handling
    QWidget plain(&window);           // neither a tool tip nor a text
    EXPECT_FALSE(toolTipFor(&plain));
    QToolTip::hideText();
}

TEST(LogViewerStartup, StyleSheetsAreJoinedWithTheirRightToLeftVariantsWhereAsked)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto write = [&dir](const char* name, const char* text) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    };
    write("a.qss", "A");
    write("a_Hb.qss", "A-rtl");
    write("b.qss", "B @language@");
    const QString folder = dir.path() + "/";
    const QStringList files = {"a.qss", "a_Hb.qss", "b.qss", "missing.qss"};

    EXPECT_EQ(VexaGUIToolkit::CFile::ReadAll(files, folder), "A\nB @language@");
    EXPECT_EQ(VexaGUIToolkit::CFile::ReadAllHb(files, folder), "A-rtl\nB @language@");
    VexaGUIToolkit::QssHandleParams params;
    params.language = 34;
    EXPECT_EQ(VexaGUIToolkit::handleQssByInputParams("B @language@", params), "B 34");
}

TEST(LogViewerStartup, TranslationsOfTheLanguageFolderAreInstalled)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkpath("Chinese"));
    QFile file(dir.filePath("Chinese/Log_zh.ts"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"(<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context><name>Log::CLocalLogWidget</name>
  <message><source>NoLogToBackup</source><translation>没有可备份的日志</translation></message>
  <message><source>Processing</source><translation type="unfinished"></translation></message>
</context>
</TS>
)");
    file.close();

    EXPECT_TRUE(ViewDeck::loadTranslations(0, dir.path() + "/").isEmpty());   // no "English" folder
    EXPECT_TRUE(ViewDeck::loadTranslations(99, dir.path() + "/").isEmpty());  // no such language
    const QList<QTranslator*> installed = ViewDeck::loadTranslations(1, dir.path() + "/");
    ASSERT_EQ(installed.size(), 1);
    EXPECT_EQ(QCoreApplication::translate("Log::CLocalLogWidget", "NoLogToBackup"),
              QString::fromUtf8("没有可备份的日志"));
    EXPECT_EQ(QCoreApplication::translate("Log::CLocalLogWidget", "Processing"), "Processing");
    EXPECT_EQ(QCoreApplication::translate("Other", "NoLogToBackup"), "NoLogToBackup");
    for (QTranslator* translator : installed) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }

    EXPECT_EQ(ViewDeck::getLocale(1).name(), "zh_CN");
    EXPECT_EQ(ViewDeck::getLocale(34).textDirection(), Qt::RightToLeft);
    EXPECT_EQ(ViewDeck::getLocale(37), QLocale::c());
}

}  // namespace
