// The backup writers' background writer: pieces reach the sink whole and in order, built pieces
// too, and a failed write ends the writing and is reported.
#include "logdata/BackgroundWriter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

namespace {

using Log::CBackgroundWriter;
using Log::CTextBuffer;

TEST(BackgroundWriterConcurrency, WritesHandedAndBuiltPiecesWholeAndInOrder)
{
    std::vector<std::string> written;
    CBackgroundWriter writer([&written](std::string_view text) {
        written.emplace_back(text);
        return true;
    });
    CTextBuffer piece;
    piece.append("head;");
    writer.write(piece);
    EXPECT_EQ(piece.size(), 0u);
    // 1000 items in pieces of 7: the file must read 0..999 in order whichever build ends first.
    writer.writeBuilt(1000, 7, [](CTextBuffer& text, std::size_t first, std::size_t n) {
        for (std::size_t item = first; item < first + n; ++item) {
            text.append(std::to_string(item) + ";");
        }
    });
    piece.append("tail");
    writer.write(piece);
    ASSERT_TRUE(writer.finish());

    std::string expected = "head;";
    for (int item = 0; item < 1000; ++item) {
        expected += std::to_string(item) + ";";
    }
    expected += "tail";
    std::string file;
    for (const std::string& text : written) {
        file += text;
    }
    EXPECT_EQ(file, expected);
    EXPECT_EQ(written.size(), 1u + 143u + 1u);  // each piece whole: head, ceil(1000 / 7) pieces, tail
}

TEST(BackgroundWriterConcurrency, AFailedWriteEndsTheWritingAndIsReported)
{
    int writes = 0;
    std::atomic<std::size_t> built{0};
    CBackgroundWriter writer([&writes](std::string_view) { return ++writes < 2; });
    writer.writeBuilt(1000, 10, [&built](CTextBuffer& text, std::size_t, std::size_t n) {
        built += n;
        text.append("x");
    });
    CTextBuffer piece;
    piece.append("late");
    writer.write(piece);
    EXPECT_FALSE(writer.finish());
    EXPECT_EQ(writes, 2);
    EXPECT_LT(built.load(), 1000u);  // the building stopped soon after the failure
}

}  // namespace
