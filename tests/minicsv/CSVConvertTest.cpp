// CSV export and import of whole records through the CSV streams, and the records' cells.
#include "keel/CSVConvert.h"
#include "minicsv/MiniCSV.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "support/ScratchFolder.h"
#include <vector>

namespace {

class CSVConvert : public ::testing::Test {
protected:
    std::string fileText() const { return support::readFile(m_path); }
    void writeFile(const std::string& text) const { support::writeFile(m_path, text); }

    support::Folder m_dir;
    const std::string m_path = m_dir("/lines.csv");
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
        expected += line + "\r\n";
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
    EXPECT_EQ(fileText(), "new\r\n");
}

TEST_F(CSVConvert, ImportTakesBothLineEndsAndALastLineWithoutOne) {
    writeFile("a,b\r\nc\n\r\nd");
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

TEST_F(CSVConvert, AQuotedLineBreakStaysInItsRecord) {
    const std::vector<std::vector<std::string>> rows = {
        {"Client Log", "", ""},
        {"two\nlines", "a \"quote\", and a comma", "x"},
        {"windows\r\nbreak", "", "blank\n\nline"},
        {"\n", "\xE5\xBC\xA0\xE4\xB8\x89", "last"},
    };
    std::vector<std::string> records;
    for (const auto& row : rows) {
        records.push_back(mini::csv::join_row(row));
    }
    {
        mini::csv::ofstream out(m_path);
        ASSERT_TRUE(Keel::CSVConvert::CSVExport(out, records));
    }
    mini::csv::ifstream in(m_path);
    in.set_terminate_on_blank_line(true);  // a blank line inside quotes is no blank record
    std::vector<std::string> read;
    ASSERT_TRUE(Keel::CSVConvert::CSVImport(in, read));
    ASSERT_EQ(read, records);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        std::vector<std::string> cells;
        EXPECT_TRUE(mini::csv::split_row(read[i], cells));
        EXPECT_EQ(cells, rows[i]);
    }
}

TEST_F(CSVConvert, AFileEndingInsideQuotesIsAReadError) {
    writeFile("a,b\r\n\"open,\r\nnever closed\r\n");
    mini::csv::ifstream in(m_path);
    std::vector<std::string> read;
    EXPECT_FALSE(Keel::CSVConvert::CSVImport(in, read));
    EXPECT_EQ(read, (std::vector<std::string>{"a,b"}));
    EXPECT_TRUE(in.bad());
}

struct RowCase {
    const char* name;
    std::vector<std::string> cells;
    std::string record;
};

const RowCase kRowCases[] = {
    {"plain cells as they are", {"a", "b c", "\xC3\xA9"}, "a,b c,\xC3\xA9"},
    {"empty cells kept", {"", "x", ""}, ",x,"},
    {"one empty cell", {""}, ""},
    {"a comma quoted", {"a,b", "c"}, "\"a,b\",c"},
    {"quotes doubled", {"say \"hi\""}, "\"say \"\"hi\"\"\""},
    {"line breaks quoted", {"a\nb", "c\r\nd"}, "\"a\nb\",\"c\r\nd\""},
    {"markers of other formats are plain text", {"##", "&quot;"}, "##,&quot;"},
};

class CSVRow : public ::testing::TestWithParam<RowCase> {};

TEST_P(CSVRow, JoinsAndSplitsBack) {
    EXPECT_EQ(mini::csv::join_row(GetParam().cells), GetParam().record);
    std::vector<std::string> cells = {"old"};
    EXPECT_TRUE(mini::csv::split_row(GetParam().record, cells));
    EXPECT_EQ(cells, GetParam().cells);
}

INSTANTIATE_TEST_SUITE_P(Cases, CSVRow, ::testing::ValuesIn(kRowCases),
                         [](const ::testing::TestParamInfo<RowCase>& info) {
                             std::string name = info.param.name;
                             for (char& c : name) {
                                 c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             }
                             return name;
                         });

TEST(CSVRecord, MalformedQuotingIsRefused) {
    for (const char* record : {"\"open", "a,\"open,b", "\"closed\"x,b"}) {
        std::vector<std::string> cells;
        EXPECT_FALSE(mini::csv::split_row(record, cells)) << record;
    }
}

TEST(CSVRecord, FormulaCellsAreNeutralisedAndRestored) {
    const std::pair<std::string, std::string> cases[] = {
        {"=SUM(A1)", "'=SUM(A1)"}, {"+1", "'+1"},   {"-1", "'-1"}, {"@cmd", "'@cmd"},
        {"'quoted", "''quoted"},   {"plain", "plain"}, {"a=b", "a=b"}, {"", ""},
        {"\tcmd", "'\tcmd"},      {"\r=1", "'\r=1"},  {"a\tb", "a\tb"},
    };
    for (const auto& [cell, written] : cases) {
        EXPECT_EQ(mini::csv::neutralise_cell(cell), written) << cell;
        EXPECT_EQ(mini::csv::restore_cell(written), cell) << cell;
    }
}

TEST_F(CSVConvert, StreamsThatDidNotOpenGiveFalse) {
    const std::string missing = m_dir("/no-folder/lines.csv");
    mini::csv::ofstream out(missing);
    EXPECT_FALSE(out.is_open());
    EXPECT_FALSE(Keel::CSVConvert::CSVExport(out, {"a"}));

    mini::csv::ifstream in(missing);
    std::vector<std::string> read;
    EXPECT_FALSE(in.is_open());
    EXPECT_FALSE(Keel::CSVConvert::CSVImport(in, read));
    EXPECT_TRUE(read.empty());
}

TEST_F(CSVConvert, ExportToAFullDiskGivesFalseAndSaysTheDiskIsFull) {
    mini::csv::ofstream out("/dev/full");
    if (!out.is_open()) {
        GTEST_SKIP() << "no /dev/full here";
    }
    EXPECT_FALSE(Keel::CSVConvert::CSVExport(out, {"a", "b"}));
    EXPECT_TRUE(out.no_room());
    EXPECT_FALSE(out.close());
}

}  // namespace
