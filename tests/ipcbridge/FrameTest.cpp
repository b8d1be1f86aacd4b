#include "ipcbridge/internal/Frame.h"

#include <gtest/gtest.h>

#include <string>

using ipcbridge::detail::DecodeFrame;
using ipcbridge::detail::EncodeFrame;
using ipcbridge::detail::FrameFields;
using ipcbridge::detail::FrameKind;
using ipcbridge::detail::Message;

namespace {

std::string Payload(const std::string& frame)
{
    return frame.substr(4);
}

TEST(IpcFrame, EveryFieldSurvivesTheRoundTrip)
{
    const std::string text1 = "0";
    const std::string text2 = "second";
    const ipcbridge::LPCHeaders headers{{"url", "/Orbit/v1/visitorManagement/appointment"}, {"method", "POST"},
                                        {"empty", ""}};
    const std::string body("{\"a\":1}\0binary\xff", 15);
    const FrameFields fields{FrameKind::Call, 7, -3, 0x5a, true, &text1, &text2, &headers, &body};

    const std::string frame = EncodeFrame(fields);
    Message m;
    ASSERT_TRUE(DecodeFrame(frame.data() + 4, frame.size() - 4, m));
    EXPECT_EQ(m.kind, FrameKind::Call);
    EXPECT_EQ(m.id1, 7);
    EXPECT_EQ(m.id2, -3);
    EXPECT_EQ(m.flag, 0x5a);
    EXPECT_TRUE(m.needReply);
    EXPECT_EQ(m.text1, text1);
    EXPECT_EQ(m.text2, text2);
    EXPECT_EQ(m.headers, headers);
    EXPECT_EQ(m.body, body);
    // The size field counts the bytes after it, little-endian.
    EXPECT_EQ(static_cast<size_t>(static_cast<unsigned char>(frame[0]) | static_cast<unsigned char>(frame[1]) << 8),
              frame.size() - 4);
}

TEST(IpcFrame, MalformedPayloadsAreRejected)
{
    const std::string body = "body";
    const ipcbridge::LPCHeaders headers{{"k", "v"}};
    const std::string good = Payload(EncodeFrame(FrameFields{FrameKind::Reply, 1, 2, 0, false, nullptr, nullptr,
                                                             &headers, &body}));
    struct Case {
        const char* name;
        std::string payload;
    };
    std::string badKind = good;
    badKind[0] = 9;
    std::string badFlag = good;
    badFlag[10] = 2;  // needReply must be 0 or 1
    std::string longText = good;
    longText[11] = 100;  // text1 claims more bytes than follow
    std::string manyHeaders = good;
    manyHeaders[19] = 100;  // more headers than the bytes could hold
    // Headers are written in key order, each key once.
    const ipcbridge::LPCHeaders twoHeaders{{"k", "v"}, {"m", "v"}};
    const std::string twoGood = Payload(EncodeFrame(FrameFields{FrameKind::Reply, 1, 2, 0, false, nullptr, nullptr,
                                                                &twoHeaders, &body}));
    std::string repeatedKey = twoGood;
    repeatedKey[twoGood.find('m')] = 'k';
    std::string keysOutOfOrder = twoGood;
    keysOutOfOrder[twoGood.find('m')] = 'a';
    const Case cases[] = {
        {"empty", ""},
        {"a header key twice", repeatedKey},
        {"header keys out of order", keysOutOfOrder},
        {"cut short", good.substr(0, good.size() - 1)},
        {"trailing byte", good + "x"},
        {"unknown kind", badKind},
        {"needReply not a flag", badFlag},
        {"text past the end", longText},
        {"header count past the end", manyHeaders},
    };
    Message m;
    ASSERT_TRUE(DecodeFrame(good.data(), good.size(), m));
    for (const Case& c : cases) {
        EXPECT_FALSE(DecodeFrame(c.payload.data(), c.payload.size(), m)) << c.name;
    }
}

}  // namespace
