#include "ipcbridge/internal/Frame.h"

#include <gtest/gtest.h>
#include <sys/socket.h>

#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "ipcbridge/LPCError.h"
#include "ipcbridge/internal/Link.h"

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

namespace {

// Frames of every size, sent over one stream back to back, each read whole and in order: small
// ones around large ones, which the reader hands on with its own buffer, the sender writing
// each body from the caller's text.
TEST(IpcFrame, FramesOfEverySizeArriveWholeAndInOrderOverALink)
{
    int fds[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    const size_t kMax = 4 * 1024 * 1024;
    ipcbridge::detail::CLink writer(fds[0], kMax);
    ipcbridge::detail::CLink readerSide(fds[1], kMax);  // owns and closes the reading end
    ipcbridge::detail::CFrameReader reader(fds[1], kMax);

    struct Case {
        const char* name;
        size_t bodyBytes;
    };
    const Case cases[] = {
        {"empty body", 0},         {"small", 10},           {"large", 3 * 1024 * 1024},
        {"small after large", 7},  {"just over the buffer", 64 * 1024 + 1},
        {"large again", 1024 * 1024}, {"small last", 1},
    };
    std::vector<std::string> bodies;
    for (size_t i = 0; i < std::size(cases); ++i) {
        std::string body(cases[i].bodyBytes, '\0');
        for (size_t at = 0; at < body.size(); ++at) {
            body[at] = static_cast<char>('a' + (at * 7 + i) % 26);
        }
        bodies.push_back(std::move(body));
    }
    const std::string text1 = "0";
    const ipcbridge::LPCHeaders headers{{"url", "/Orbit/v1/visitorManagement/appointment"}};
    std::thread sender([&] {
        for (size_t i = 0; i < bodies.size(); ++i) {
            const FrameFields fields{FrameKind::Reply, static_cast<int32_t>(i), 2, 0, false, &text1, nullptr, &headers,
                                     &bodies[i]};
            EXPECT_EQ(writer.Send(fields, ipcbridge::detail::DeadlineIn(60000)), ipcbridge::kLpcOk) << cases[i].name;
        }
    });
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        Message m;
        ASSERT_EQ(reader.Read(m), ipcbridge::detail::CFrameReader::Result::Frame);
        EXPECT_EQ(m.id1, static_cast<int32_t>(i));
        EXPECT_EQ(m.text1, text1);
        EXPECT_EQ(m.headers, headers);
        EXPECT_TRUE(m.body == bodies[i]) << m.body.size() << " bytes";
    }
    sender.join();
}

}  // namespace
