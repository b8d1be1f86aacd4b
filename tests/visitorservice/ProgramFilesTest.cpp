#include <gtest/gtest.h>

#include <string>

#include "CommonMethod/TSLoadManager.h"
#include "CommonMethod/UserDataPath.h"
#include "support/ScratchFolder.h"
#include "keel/FileUtil.h"
#include "keel/Log.h"
#include "keel/LogCapture.h"

namespace {

// The files that the build lays out beside the program folders, found as the programs find them:
// this test program lies one folder below the build root, as VisitorService and framework-host do.
std::string programBaseDir()
{
    return Keel::FileUtil::GetCurExeDir() + "../";
}

TEST(ProgramFilesTest, UserDataAndLoggingComeUpFromTheMaintainFiles)
{
    support::Folder users;
    support::Env publicUsers("VS_PUBLIC_USERS_DIR", users("/Public"));
    support::Env homeDrive("HOMEDRIVE", std::nullopt);

    comm_method::CUserDataPath paths;
    ASSERT_TRUE(paths.init(programBaseDir(), "VisitorManagement.S", -1, -1));
    comm_method::CUserDataPath productZero;
    ASSERT_TRUE(productZero.init(programBaseDir(), "Other.S", 0, 0));
    EXPECT_EQ(paths.rootPath(), productZero.rootPath());

    const std::string logDir = paths.logPath();
    ASSERT_FALSE(logDir.empty());
    const std::string properties = support::readFile(paths.logPropertiesPath());
    EXPECT_NE(properties.find("\nlog4j.appender.R.File=" + logDir + "VisitorManagement.S.txt\n"), std::string::npos)
        << properties;
    EXPECT_NE(properties.find("\nlog4j.appender.error.File=" + logDir + "VisitorManagement.S.Error.txt\n"),
              std::string::npos)
        << properties;

    auto& log = Keel::details::CLog::Instance();
    ASSERT_TRUE(log.InitLog(paths.logPropertiesPath()));
    LOG_INFO("Program files check.");
    LOG_ERROR("Program files check failed on purpose.");
    log.UninitLog();
    const std::string all = support::readFile(logDir + "VisitorManagement.S.txt");
    const std::string errors = support::readFile(logDir + "VisitorManagement.S.Error.txt");
    EXPECT_NE(all.find("INFO  Program files check."), std::string::npos) << all;
    EXPECT_NE(all.find("Program files check failed on purpose."), std::string::npos) << all;
    EXPECT_EQ(errors.find("Program files check."), std::string::npos) << errors;
    EXPECT_NE(errors.find("ERROR Program files check failed on purpose."), std::string::npos) << errors;
    EXPECT_NE(errors.find("ProgramFilesTest.cpp:"), std::string::npos) << errors;
}

TEST(ProgramFilesTest, TranslationsLoadForTheLanguagesTheBuildShips)
{
    for (const int language : {0, 1}) {
        SCOPED_TRACE(language);
        const std::string path = Keel::FileUtil::GetCurExeDir() + "/.." + "/translations/" +
                                 comm_method::getLanguageName(language) + "/template.s_" +
                                 comm_method::getLanguageFileName(language);
        comm_method::CTSLoadManager manager;
        manager.init();
        Keel::LogCapture capture;
        manager.loadTranslate(path);
        EXPECT_FALSE(capture.has(Keel::LogLevel::Error, "Faild to load translate file [" + path + "]."));
        EXPECT_TRUE(capture.records().empty());
    }
}

}  // namespace
