#include "keel/Log.h"
#include "keel/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/ScratchFolder.h"

namespace fs = std::filesystem;
using Keel::LogCapture;
using Keel::LogLevel;
using Keel::details::CLog;

namespace {

// Runs body(index) on `count` threads at once and joins them all.
void RunOnThreads(int count, const std::function<void(int)>& body)
{
    std::vector<std::thread> threads;
    for (int t = 0; t < count; ++t) {
        threads.emplace_back(body, t);
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
}

// A fresh folder under /tmp, removed with everything in it; the logger is left unconfigured.
class LogFileFixture : public ::testing::Test {
protected:
    void TearDown() override { CLog::Instance().UninitLog(); }

    // Writes a properties file into `folder` that sends lines at `threshold` and above to
    // folder/visitor.log as "LEVEL|method|file:line|message".
    fs::path WriteProperties(const fs::path& folder, const std::string& threshold)
    {
        fs::create_directories(folder);
        const fs::path properties = folder / "VisitorManagement.S.log4cxx.properties";
        std::ofstream(properties) << "log4j.rootLogger=" << threshold << ", FILE\n"
                                  << "log4j.appender.FILE=org.apache.log4j.FileAppender\n"
                                  << "log4j.appender.FILE.File=" << (folder / "visitor.log").string() << "\n"
                                  << "log4j.appender.FILE.layout=org.apache.log4j.PatternLayout\n"
                                  << "log4j.appender.FILE.layout.ConversionPattern=%p|%M|%F:%L|%m%n\n";
        return properties;
    }

    static std::string ReadFile(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    support::Folder folder_;
    const fs::path root_ = folder_.path();
};

}  // namespace

TEST_F(LogFileFixture, WritesEachLevelThroughLog4cxxIntoTheFileThePropertiesName)
{
    struct Case {
        const char* name;
        const char* folder;  // below the temporary root
    };
    const Case cases[] = {
        {"plain folder", "UserData/VisitorManagement.S/log"},
        {"folder with non-ASCII characters", "UserData/访客-é/log"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = root_ / fs::u8path(c.folder);
        ASSERT_TRUE(CLog::Instance().InitLog(WriteProperties(folder, "INFO").string()));
        const int line = __LINE__ + 1;
        LOG_INFO("Employee card Enabled.CardNo[%s]", "0012");
        LOG_WARN("Visitor [%s] left %d minutes late.", "张三", 15);
        LOG_ERROR("Component Register Failed.Code[%d-%d]", 2, 7);
        LOG_FATAL("data base error, error code: %d, error message: %s", 26, "file is not a database");
        CLog::Instance().UninitLog();

        const std::string where = std::string("TestBody|") + __FILE__ + ":";
        EXPECT_EQ(ReadFile(folder / "visitor.log"),
                  "INFO|" + where + std::to_string(line) + "|Employee card Enabled.CardNo[0012]\n" +
                  "WARN|" + where + std::to_string(line + 1) + "|Visitor [张三] left 15 minutes late.\n" +
                  "ERROR|" + where + std::to_string(line + 2) + "|Component Register Failed.Code[2-7]\n" +
                  "FATAL|" + where + std::to_string(line + 3) +
                  "|data base error, error code: 26, error message: file is not a database\n");
    }
}

TEST_F(LogFileFixture, ThresholdOfThePropertiesFileHoldsBackLowerLevels)
{
    ASSERT_TRUE(CLog::Instance().InitLog(WriteProperties(root_, "ERROR").string()));
    LOG_INFO("Component Register Success.");
    LOG_ERROR("Failed to Blackbox_Init.");
    CLog::Instance().UninitLog();
    LOG_ERROR("Failed to Blackbox_Init after uninit.");

    const std::string text = ReadFile(root_ / "visitor.log");
    EXPECT_EQ(text.find("Component Register Success."), std::string::npos) << text;
    EXPECT_NE(text.find("|Failed to Blackbox_Init.\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("after uninit"), std::string::npos) << text;
}

TEST_F(LogFileFixture, MissingPropertiesFileFailsAndLoggingStillWorksForCaptures)
{
    const fs::path logFile = root_ / "visitor.log";
    ASSERT_TRUE(CLog::Instance().InitLog(WriteProperties(root_, "INFO").string()));
    LogCapture capture;

    EXPECT_FALSE(CLog::Instance().InitLog((root_ / "missing.properties").string()));
    EXPECT_FALSE(CLog::Instance().InitLog(""));
    LOG_ERROR("Failed to cJSON_Parse( [%s] ). Error info: [%s].", "{", "");

    EXPECT_TRUE(capture.has(LogLevel::Error, "Failed to cJSON_Parse( [{] ). Error info: []."));
    EXPECT_EQ(ReadFile(logFile).find("cJSON_Parse"), std::string::npos) << "a failed InitLog drops the old set-up";
}

TEST_F(LogFileFixture, LinesFromManyThreadsSurviveReconfiguration)
{
    const std::string properties = WriteProperties(root_, "INFO").string();
    ASSERT_TRUE(CLog::Instance().InitLog(properties));
    constexpr int kThreads = 4;
    constexpr int kLines = 300;
    std::thread reconfigure([&] {
        for (int i = 0; i < 3; ++i) {
            EXPECT_TRUE(CLog::Instance().InitLog(properties));  // appends to the same file
        }
    });
    RunOnThreads(kThreads, [](int t) {
        for (int i = 0; i < kLines; ++i) {
            LOG_INFO("Download worker [%d] line [%d].", t, i);
        }
    });
    reconfigure.join();
    CLog::Instance().UninitLog();

    std::istringstream text(ReadFile(root_ / "visitor.log"));
    int lines = 0;
    for (std::string line; std::getline(text, line); ++lines) {
        EXPECT_EQ(line.rfind("INFO|", 0), 0u) << line;
        EXPECT_NE(line.find("|Download worker ["), std::string::npos) << line;
    }
    EXPECT_EQ(lines, kThreads * kLines);
}

TEST(LogCapture, RecordsLevelExactTextAndLocation)
{
    LogCapture capture;
    const int line = __LINE__ + 1;
    LOG_WARN("initData, EmployeeNo[%s], Name[%s], CardNo[%s]", "E01", "", "77");

    const std::vector<Keel::LogRecord> records = capture.records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].level, LogLevel::Warn);
    EXPECT_EQ(records[0].message, "initData, EmployeeNo[E01], Name[], CardNo[77]");
    EXPECT_NE(records[0].function.find("LogCapture_RecordsLevelExactTextAndLocation_Test::TestBody()"),
              std::string::npos)
        << records[0].function;
    EXPECT_EQ(fs::path(records[0].file).filename(), "LogTest.cpp");
    EXPECT_EQ(records[0].line, line);
    EXPECT_TRUE(capture.has(LogLevel::Warn, "initData, EmployeeNo[E01], Name[], CardNo[77]"));
    EXPECT_FALSE(capture.has(LogLevel::Info, "initData, EmployeeNo[E01], Name[], CardNo[77]"));
    EXPECT_FALSE(capture.has(LogLevel::Warn, "initData, EmployeeNo[E01]"));
}

TEST(LogCapture, SeesLinesFromOtherThreads)
{
    LogCapture capture;
    constexpr int kThreads = 8;
    constexpr int kLines = 200;
    RunOnThreads(kThreads, [](int t) {
        for (int i = 0; i < kLines; ++i) {
            LOG_INFO("Websocket Notify Success.Type[%s]", t % 2 == 0 ? "visitorEvent" : "downloadPermission");
        }
    });
    EXPECT_EQ(capture.count(LogLevel::Info, "Websocket Notify Success.Type[visitorEvent]"), size_t{kThreads / 2 * kLines});
    EXPECT_EQ(capture.count(LogLevel::Info, "Websocket Notify Success.Type[downloadPermission]"),
              size_t{kThreads / 2 * kLines});
    EXPECT_EQ(capture.records().size(), size_t{kThreads * kLines});
}

TEST(LogCapture, EachCaptureSeesOnlyItsOwnLifeAndClearEmptiesIt)
{
    LogCapture outer;
    LOG_INFO("before inner");
    {
        LogCapture inner;
        LOG_INFO("during inner");
        EXPECT_FALSE(inner.has(LogLevel::Info, "before inner"));
        EXPECT_TRUE(inner.has(LogLevel::Info, "during inner"));
    }
    LOG_INFO("after inner");
    EXPECT_EQ(outer.records().size(), 3u);

    outer.clear();
    EXPECT_TRUE(outer.records().empty());
    LOG_ERROR("after clear");
    EXPECT_EQ(outer.count(LogLevel::Error, "after clear"), 1u);
}
