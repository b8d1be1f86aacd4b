#include "ipcbridge/internal/Frame.h"

#include <sys/socket.h>

#include <cerrno>
#include <cstring>

namespace ipcbridge {
namespace detail {
namespace {

constexpr size_t kInitialBuffer = 64 * 1024;
// Kind, id1, id2, flag, needReply, four length fields (text1, text2, header count, body).
constexpr size_t kFixedBytes = 1 + 4 + 4 + 1 + 1 + 4 * 4;

void PutU32(char* at, uint32_t value)
{
    at[0] = static_cast<char>(value & 0xff);
    at[1] = static_cast<char>((value >> 8) & 0xff);
    at[2] = static_cast<char>((value >> 16) & 0xff);
    at[3] = static_cast<char>((value >> 24) & 0xff);
}

uint32_t GetU32(const char* at)
{
    const auto* b = reinterpret_cast<const unsigned char*>(at);
    return static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) | (static_cast<uint32_t>(b[2]) << 16) |
           (static_cast<uint32_t>(b[3]) << 24);
}

class Writer {
public:
    explicit Writer(std::string& out) : out_(out) {}
    void U8(uint8_t value) { out_.push_back(static_cast<char>(value)); }
    void U32(uint32_t value)
    {
        char bytes[4];
        PutU32(bytes, value);
        out_.append(bytes, 4);
    }
    void Text(const std::string* text)
    {
        const size_t size = text != nullptr ? text->size() : 0;
        U32(static_cast<uint32_t>(size));
        if (size != 0) {
            out_.append(*text);
        }
    }

private:
    std::string& out_;
};

class Reader {
public:
    Reader(const char* data, size_t size) : at_(data), left_(size) {}
    bool U8(uint8_t& value)
    {
        if (left_ < 1) {
            return false;
        }
        value = static_cast<uint8_t>(*at_);
        Skip(1);
        return true;
    }
    bool U32(uint32_t& value)
    {
        if (left_ < 4) {
            return false;
        }
        value = GetU32(at_);
        Skip(4);
        return true;
    }
    bool I32(int32_t& value)
    {
        uint32_t raw = 0;
        if (!U32(raw)) {
            return false;
        }
        value = static_cast<int32_t>(raw);
        return true;
    }
    bool Text(std::string& value)
    {
        uint32_t size = 0;
        if (!U32(size) || size > left_) {
            return false;
        }
        value.assign(at_, size);
        Skip(size);
        return true;
    }
    // A text stepped over, not copied: `at` is where its bytes start from `base`.
    bool TextAt(const char* base, size_t& at)
    {
        uint32_t size = 0;
        if (!U32(size) || size > left_) {
            return false;
        }
        at = static_cast<size_t>(at_ - base);
        Skip(size);
        return true;
    }
    size_t left() const { return left_; }

private:
    void Skip(size_t n)
    {
        at_ += n;
        left_ -= n;
    }
    const char* at_;
    size_t left_;
};

size_t TextBytes(const std::string* text)
{
    return 4 + (text != nullptr ? text->size() : 0);
}

}  // namespace

std::string EncodeFrame(const FrameFields& fields)
{
    std::string frame = EncodeFrameHead(fields);
    if (fields.body != nullptr) {
        frame.append(*fields.body);
    }
    return frame;
}

std::string EncodeFrameHead(const FrameFields& fields)
{
    size_t size = kFixedBytes - 4 * 4 + TextBytes(fields.text1) + TextBytes(fields.text2) + 4 + TextBytes(fields.body);
    if (fields.headers != nullptr) {
        for (const auto& entry : *fields.headers) {
            size += 8 + entry.first.size() + entry.second.size();
        }
    }
    const size_t bodyBytes = fields.body != nullptr ? fields.body->size() : 0;
    std::string out;
    out.reserve(kSizeFieldBytes + size - bodyBytes);
    Writer w(out);
    w.U32(static_cast<uint32_t>(size));  // callers refuse frames over the limit, far below 4 GiB
    w.U8(static_cast<uint8_t>(fields.kind));
    w.U32(static_cast<uint32_t>(fields.id1));
    w.U32(static_cast<uint32_t>(fields.id2));
    w.U8(fields.flag);
    w.U8(fields.needReply ? 1 : 0);
    w.Text(fields.text1);
    w.Text(fields.text2);
    w.U32(fields.headers != nullptr ? static_cast<uint32_t>(fields.headers->size()) : 0);
    if (fields.headers != nullptr) {
        for (const auto& entry : *fields.headers) {
            w.Text(&entry.first);
            w.Text(&entry.second);
        }
    }
    w.U32(static_cast<uint32_t>(bodyBytes));
    return out;
}

bool DecodeFrame(const char* data, size_t size, Message& out, size_t* bodyAt)
{
    if (size < kFixedBytes) {
        return false;
    }
    Reader r(data, size);
    uint8_t kind = 0;
    uint8_t needReply = 0;
    uint32_t headerCount = 0;
    if (!r.U8(kind) || kind < static_cast<uint8_t>(FrameKind::Hello) || kind > static_cast<uint8_t>(FrameKind::Notify)) {
        return false;
    }
    out.kind = static_cast<FrameKind>(kind);
    if (!r.I32(out.id1) || !r.I32(out.id2) || !r.U8(out.flag) || !r.U8(needReply) || needReply > 1 ||
        !r.Text(out.text1) || !r.Text(out.text2) || !r.U32(headerCount) || headerCount > r.left() / 8) {
        return false;
    }
    out.needReply = needReply == 1;
    out.headers.clear();
    for (uint32_t i = 0; i < headerCount; ++i) {
        std::string key;
        std::string value;
        // Encoders write the headers in key order, each key once: anything else is no frame of
        // ours, and reading it would give a message that encodes to other bytes.
        if (!r.Text(key) || !r.Text(value) || (!out.headers.empty() && !(out.headers.rbegin()->first < key))) {
            return false;
        }
        out.headers.emplace_hint(out.headers.end(), std::move(key), std::move(value));
    }
    return (bodyAt != nullptr ? r.TextAt(data, *bodyAt) : r.Text(out.body)) && r.left() == 0;
}

tag_LPCCallBackData TakeCall(Message& m)
{
    tag_LPCCallBackData call;
    call.id1 = m.id1;
    call.id2 = m.id2;
    call.flag = m.flag;
    call.needReply = m.needReply;
    call.text1 = std::move(m.text1);
    call.text2 = std::move(m.text2);
    call.headers = std::move(m.headers);
    call.body = std::move(m.body);
    return call;
}

CFrameReader::CFrameReader(int fd, size_t maxFrameBytes) : fd_(fd), max_(maxFrameBytes), buffer_(kInitialBuffer, '\0')
{
}

CFrameReader::Result CFrameReader::Read(Message& out)
{
    for (;;) {
        const size_t have = end_ - begin_;
        size_t need = kSizeFieldBytes;
        if (have >= kSizeFieldBytes) {
            const size_t size = GetU32(buffer_.data() + begin_);
            if (size > max_) {
                return Result::TooLarge;
            }
            need = kSizeFieldBytes + size;
            if (have >= need) {
                if (need > kInitialBuffer && begin_ == 0 && end_ == need && buffer_.size() == need) {
                    // A large frame fills the buffer alone: its body, the frame's tail, becomes the
                    // message's body with the buffer itself (the bytes before it moved out),
                    // instead of a copy into as many new bytes.
                    size_t bodyAt = 0;
                    if (!DecodeFrame(buffer_.data() + kSizeFieldBytes, size, out, &bodyAt)) {
                        return Result::Malformed;
                    }
                    buffer_.erase(0, kSizeFieldBytes + bodyAt);
                    out.body = std::move(buffer_);
                    buffer_.assign(kInitialBuffer, '\0');
                    begin_ = end_ = 0;
                    return Result::Frame;
                }
                const bool ok = DecodeFrame(buffer_.data() + begin_ + kSizeFieldBytes, size, out);
                begin_ += need;
                if (begin_ == end_) {
                    begin_ = end_ = 0;
                    if (buffer_.size() > kInitialBuffer) {  // give back the room of a large frame
                        std::string(kInitialBuffer, '\0').swap(buffer_);
                    }
                }
                return ok ? Result::Frame : Result::Malformed;
            }
        }
        if (begin_ + need > buffer_.size()) {  // make room for the whole frame after begin_
            if (begin_ != 0) {
                std::memmove(buffer_.data(), buffer_.data() + begin_, have);
                begin_ = 0;
                end_ = have;
            }
            if (need > buffer_.size()) {
                buffer_.resize(need);
            }
        }
        const ssize_t n = ::recv(fd_, buffer_.data() + end_, buffer_.size() - end_, 0);
        if (n > 0) {
            end_ += static_cast<size_t>(n);
        } else if (n == 0) {
            return Result::Closed;
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            return Result::TimedOut;
        } else if (errno != EINTR) {
            return errno == ECONNRESET || errno == EPIPE ? Result::Closed : Result::Failed;
        }
    }
}

const char* ResultText(CFrameReader::Result result)
{
    switch (result) {
    case CFrameReader::Result::Frame: return "frame";
    case CFrameReader::Result::Closed: return "closed by the peer";
    case CFrameReader::Result::TooLarge: return "frame over the size limit";
    case CFrameReader::Result::Malformed: return "malformed frame";
    case CFrameReader::Result::TimedOut: return "no frame in time";
    case CFrameReader::Result::Failed: return "receive failed";
    }
    return "unknown";
}

}  // namespace detail
}  // namespace ipcbridge
