#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "ipcbridge/LPCData.h"

// The frames of the link (docs/ipc.md): a little-endian u32 size, then `size` bytes holding the
// kind and every field of a message.
namespace ipcbridge {
namespace detail {

enum class FrameKind : uint8_t {
    Hello = 1,    // client -> server: text1 = identity, flag = protocol version
    Welcome = 2,  // server -> client: accepted; id1 = the connection id
    Refused = 3,  // server -> client: not accepted; text1 = the reason
    Call = 4,
    Reply = 5,
    Notify = 6,
};

constexpr uint8_t kProtocolVersion = 1;
constexpr size_t kSizeFieldBytes = 4;

// One decoded frame: the union of the records' fields (unused ones stay at their defaults).
struct Message {
    FrameKind kind = FrameKind::Call;
    int32_t id1 = -1;
    int32_t id2 = -1;
    uint8_t flag = 0;
    bool needReply = false;
    std::string text1;
    std::string text2;
    LPCHeaders headers;
    std::string body;
};

// The fields of a frame to encode, by reference to the caller's texts.
struct FrameFields {
    FrameKind kind;
    int32_t id1 = -1;
    int32_t id2 = -1;
    uint8_t flag = 0;
    bool needReply = false;
    const std::string* text1 = nullptr;  // null: empty
    const std::string* text2 = nullptr;
    const LPCHeaders* headers = nullptr;
    const std::string* body = nullptr;
};

// The whole frame, size field included.
std::string EncodeFrame(const FrameFields& fields);
// The frame up to its body's bytes (its size field counts the body): the frame is these bytes
// followed by *fields.body.
std::string EncodeFrameHead(const FrameFields& fields);

// Decodes the `size` bytes that follow a size field; false when they are not one well-formed
// frame of a known kind (short, trailing bytes, a length past the end). With `bodyAt`, the body
// is not copied into `out`: *bodyAt is where it starts in `data` (it runs to the end).
bool DecodeFrame(const char* data, size_t size, Message& out, size_t* bodyAt = nullptr);

// The call record of a received call frame; the message's texts are moved out.
tag_LPCCallBackData TakeCall(Message& m);

// Reads frames from a connected stream socket; used by one thread at a time.
class CFrameReader {
public:
    enum class Result { Frame, Closed, TooLarge, Malformed, TimedOut, Failed };

    CFrameReader(int fd, size_t maxFrameBytes);

    // Frames larger than this (size field excluded) give TooLarge.
    void SetMaxFrameBytes(size_t maxFrameBytes) { max_ = maxFrameBytes; }

    // Blocks until one whole frame has arrived and decodes it. Closed: the peer ended the stream
    // (or the socket was shut down); TimedOut: the socket's receive time-out passed; after any
    // result but Frame the stream is unusable.
    Result Read(Message& out);

private:
    int fd_;
    size_t max_;
    std::string buffer_;
    size_t begin_ = 0;  // first unread byte
    size_t end_ = 0;    // one past the last received byte
};

const char* ResultText(CFrameReader::Result result);

}  // namespace detail
}  // namespace ipcbridge
