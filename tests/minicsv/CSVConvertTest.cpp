// CSV export and import of whole lines through the CSV line streams.
#include "keel/CSVConvert.h"
#include "minicsv/MiniCSV.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

class CSVConvert : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/csvconvertXXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
        m_path = m_dir + "/lines.csv";
    }
    void TearDown() override {
        std::remove(m_path.c_str());
        rmdir(m_dir.c_str());
    }

    std::string fileText() const {
        std::ifstream in(m_path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    void writeFile(const std::string& text) const { std::ofstream(m_path, std::ios::binary) << text; }

    std::string m_dir;
    std::string m_path;
};

TEST_F(CSVConvert, LinesComeBackAsTheyWereWritten) {
    const std::vector<std::string> lines = {
        "Client Log,,,", "a,\"quoted\",&quot;,##,x", "", "\xE5\xBC\xA0\xE4\xB8\x89,\ttab", "last"};
    {
        mini::csv::ofstream out(m_path);
        ASSERT_TRUE(out.is_open());
        EXPECT_TRUE(Keel::CSVConvert::CSVExport(out, lines));
    }
    std::string expected;
    for (const std::string& line : lines) {
        expected += line + "\n";
    }
    EXPECT_EQ(fileText(), expected);

    mini::csv::ifstream in(m_path);
    std::vector<std::string> read;
    EXPECT_TRUE(Keel::CSVConvert::CSVImport(in, read));
    EXPECT_EQ(read, lines);
}

TEST_F(CSVConvert, ExportEmptiesAnEarlierFile) {
    writeFile("old,old\nold\n");
    mini::csv::ofstream out(m_path);
    EXPECT_TRUE(Keel::CSVConvert::CSVExport(out, {"new"}));
    EXPECT_EQ(fileText(), "new\n");
}

TEST_F(CSVConvert, ImportTakesWindowsLineEndsAndALastLineWithoutOne) {
    writeFile("a,b\r\nc\r\n\r\nd");
    mini::csv::ifstream in(m_path);
    std::vector<std::string> read = {"kept"};
    EXPECT_TRUE(Keel::CSVConvert::CSVImport(in, read));
    EXPECT_EQ(read, (std::vector<std::string>{"kept", "a,b", "c", "", "d"}));
}

TEST_F(CSVConvert, ImportCanStopAtABlankLine) {
    writeFile("a\nb\n\nc\n");
    mini::csv::ifstream in(m_path);
    in.set_terminate_on_blank_line(true);
    std::vector<std::string> read;
    EXPECT_TRUE(Keel::CSVConvert::CSVImport(in, read));
    EXPECT_EQ(read, (std::vector<std::string>{"a", "b"}));
}

TEST_F(CSVConvert, StreamsThatDidNotOpenGiveFalse) {
    const std::string missing = m_dir + "/no-folder/lines.csv";
    mini::csv::ofstream out(missing);
    EXPECT_FALSE(out.is_open());
    EXPECT_FALSE(Keel::CSVConvert::CSVExport(out, {"a"}));

    mini::csv::ifstream in(missing);
    std::vector<std::string> read;
    EXPECT_FALSE(in.is_open());
    EXPECT_FALSE(Keel::CSVConvert::CSVImport(in, read));
    EXPECT_TRUE(read.empty());
}

TEST_F(CSVConvert, ExportToAFullDiskGivesFalse) {
    mini::csv::ofstream out("/dev/full");
    if (!out.is_open()) {
        GTEST_SKIP() << "no /dev/full here";
    }
    EXPECT_FALSE(Keel::CSVConvert::CSVExport(out, {"a", "b"}));
}

}  // namespace
