#include "rowkit/WalCheck.h"

#include <array>
#include <cstring>
#include <fstream>
#include <vector>

namespace RowKit {

namespace {

constexpr size_t kWalHeaderBytes = 32;
constexpr size_t kFrameHeaderBytes = 24;
constexpr uint32_t kMagicLittleEndian = 0x377f0682;  // checksums over little-endian words
constexpr uint32_t kMagicBigEndian = 0x377f0683;     // checksums over big-endian words
constexpr uint32_t kWalVersion = 3007000;
constexpr uint32_t kSmallestPage = 512;
constexpr uint32_t kLargestPage = 65536;

uint32_t bigEndian(const unsigned char* bytes)
{
    return (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | uint32_t(bytes[3]);
}

struct Checksum {
    uint32_t s1 = 0;
    uint32_t s2 = 0;
    bool operator==(const Checksum& other) const { return s1 == other.s1 && s2 == other.s2; }
};

// The log's running checksum over `size` bytes (a multiple of 8), taken on from `sum`.
Checksum checksum(Checksum sum, const unsigned char* bytes, size_t size, bool bigEndianWords)
{
    for (size_t at = 0; at + 8 <= size; at += 8) {
        uint32_t x0 = 0;
        uint32_t x1 = 0;
        if (bigEndianWords) {
            x0 = bigEndian(bytes + at);
            x1 = bigEndian(bytes + at + 4);
        } else {
            x0 = uint32_t(bytes[at]) | (uint32_t(bytes[at + 1]) << 8) | (uint32_t(bytes[at + 2]) << 16) |
                 (uint32_t(bytes[at + 3]) << 24);
            x1 = uint32_t(bytes[at + 4]) | (uint32_t(bytes[at + 5]) << 8) | (uint32_t(bytes[at + 6]) << 16) |
                 (uint32_t(bytes[at + 7]) << 24);
        }
        sum.s1 += x0 + sum.s2;
        sum.s2 += x1 + sum.s1;
    }
    return sum;
}

Checksum stored(const unsigned char* bytes)
{
    return {bigEndian(bytes), bigEndian(bytes + 4)};
}

bool validPageSize(uint32_t size)
{
    return size >= kSmallestPage && size <= kLargestPage && (size & (size - 1)) == 0;
}

using Salts = std::array<unsigned char, 8>;

// The frames of a log read with one page size, one frame at a time from the start; only the frame
// being looked at is held.
class FrameReader {
public:
    FrameReader(const std::string& path, uint64_t logBytes, uint32_t pageSize)
        : file_(path, std::ios::binary), pageSize_(pageSize), frame_(kFrameHeaderBytes + pageSize),
          count_((logBytes - kWalHeaderBytes) / frame_.size())
    {
        file_.seekg(static_cast<std::streamoff>(kWalHeaderBytes));
    }

    uint64_t count() const { return count_; }
    uint64_t offset(uint64_t frame) const { return kWalHeaderBytes + frame * frame_.size(); }

    // Reads the next frame; false at the end or when the file does not read.
    bool next()
    {
        if (read_ >= count_ ||
            !file_.read(reinterpret_cast<char*>(frame_.data()), static_cast<std::streamsize>(frame_.size()))) {
            return false;
        }
        ++read_;
        return true;
    }

    bool isCommit() const { return bigEndian(frame_.data() + 4) != 0; }
    Checksum storedSum() const { return stored(frame_.data() + 16); }
    const unsigned char* salts() const { return frame_.data() + 8; }

    // Whether the frame carries `salts` and the checksum taken on from `before`.
    bool checks(const unsigned char* salts, Checksum before, bool bigEndianWords) const
    {
        if (std::memcmp(frame_.data() + 8, salts, 8) != 0) {
            return false;
        }
        Checksum sum = checksum(before, frame_.data(), 8, bigEndianWords);
        sum = checksum(sum, frame_.data() + kFrameHeaderBytes, pageSize_, bigEndianWords);
        return sum == storedSum();
    }

private:
    std::ifstream file_;
    uint32_t pageSize_;
    std::vector<unsigned char> frame_;
    uint64_t count_;
    uint64_t read_ = 0;
};

// A log whose header checks: the first frame that fails, and the commit frames after it that
// carry the header's salts and check against their predecessors.
WalCheck checkFromSoundHeader(const std::string& path, uint64_t size, const unsigned char* header)
{
    WalCheck result;
    const bool bigEndianWords = bigEndian(header) == kMagicBigEndian;
    FrameReader frames(path, size, bigEndian(header + 8));
    Checksum before = stored(header + 24);
    bool failed = false;
    for (uint64_t frame = 0; frame < frames.count() && frames.next(); ++frame) {
        const bool checks = frames.checks(header + 16, before, bigEndianWords);
        if (!failed && !checks) {
            failed = true;
            result.damageOffset = frames.offset(frame);
        } else if (failed && checks && frames.isCommit()) {
            ++result.committedBeyond;
        }
        before = frames.storedSum();
    }
    result.damaged = result.committedBeyond > 0;
    return result;
}

// A log whose header fails: the commit frames that chain and carry the salts of the first frame
// that chains, read with `pageSize` and the words in `bigEndianWords` order.
uint64_t committedWithoutHeader(const std::string& path, uint64_t size, const unsigned char* header,
                                uint32_t pageSize, bool bigEndianWords)
{
    FrameReader frames(path, size, pageSize);
    Checksum before = stored(header + 24);  // the first frame's predecessor, should those bytes be sound
    bool found = false;
    Salts salts{};
    uint64_t committed = 0;
    while (frames.next()) {
        if (!found && frames.checks(frames.salts(), before, bigEndianWords)) {
            found = true;
            std::memcpy(salts.data(), frames.salts(), salts.size());
        }
        if (found && frames.isCommit() && frames.checks(salts.data(), before, bigEndianWords)) {
            ++committed;
        }
        before = frames.storedSum();
    }
    return committed;
}

}  // namespace

WalCheck CheckWal(const std::string& walPath)
{
    WalCheck result;
    std::ifstream file(walPath, std::ios::binary | std::ios::ate);
    if (!file) {
        return result;
    }
    const std::streamoff end = file.tellg();
    if (end < static_cast<std::streamoff>(kWalHeaderBytes)) {
        return result;
    }
    const uint64_t size = static_cast<uint64_t>(end);
    unsigned char header[kWalHeaderBytes];
    file.seekg(0);
    if (!file.read(reinterpret_cast<char*>(header), kWalHeaderBytes)) {
        return result;
    }
    const uint32_t magic = bigEndian(header);
    const uint32_t pageSize = bigEndian(header + 8);
    const bool headerChecks = (magic == kMagicLittleEndian || magic == kMagicBigEndian) &&
                              bigEndian(header + 4) == kWalVersion && validPageSize(pageSize) &&
                              checksum({}, header, 24, magic == kMagicBigEndian) == stored(header + 24);
    if (headerChecks) {
        return checkFromSoundHeader(walPath, size, header);
    }
    // The engine ignores a log whose header fails, so every write in it is lost once the log is
    // written again. Its salts come from the frames, as its page size and byte order may be damaged.
    std::vector<uint32_t> pageSizes = {kWalPageSize};
    if (validPageSize(pageSize) && pageSize != kWalPageSize) {
        pageSizes.push_back(pageSize);
    }
    for (const uint32_t tried : pageSizes) {
        for (const bool words : {magic == kMagicBigEndian, magic != kMagicBigEndian}) {
            const uint64_t committed = committedWithoutHeader(walPath, size, header, tried, words);
            if (committed > 0) {
                result.damaged = true;
                result.damageOffset = 0;
                result.committedBeyond = committed;
                return result;
            }
        }
    }
    return result;
}

}  // namespace RowKit
