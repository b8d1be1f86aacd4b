#include "rowkit/WalCheck.h"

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

// The frames of a log read with page size `pageSize`, salts `salt` (8 bytes) and checksum words in
// `bigEndianWords` order, the first checked on from `start`.
class Frames {
public:
    Frames(const std::vector<unsigned char>& log, uint32_t pageSize, const unsigned char* salt, bool bigEndianWords)
        : log_(log), pageSize_(pageSize), salt_(salt), bigEndianWords_(bigEndianWords)
    {
    }

    size_t count() const { return (log_.size() - kWalHeaderBytes) / frameBytes(); }
    uint64_t offset(size_t frame) const { return kWalHeaderBytes + uint64_t(frame) * frameBytes(); }
    bool isCommit(size_t frame) const { return bigEndian(at(frame) + 4) != 0; }
    Checksum storedSum(size_t frame) const { return stored(at(frame) + 16); }

    // Whether the frame carries the log's salts and the checksum taken on from `before`.
    bool checks(size_t frame, Checksum before) const
    {
        const unsigned char* header = at(frame);
        if (std::memcmp(header + 8, salt_, 8) != 0) {
            return false;
        }
        Checksum sum = checksum(before, header, 8, bigEndianWords_);
        sum = checksum(sum, header + kFrameHeaderBytes, pageSize_, bigEndianWords_);
        return sum == storedSum(frame);
    }

    // Commit frames after `frame` that check against the checksum their predecessor stores.
    uint64_t committedAfter(size_t frame) const
    {
        uint64_t committed = 0;
        for (size_t later = frame + 1; later < count(); ++later) {
            if (isCommit(later) && checks(later, storedSum(later - 1))) {
                ++committed;
            }
        }
        return committed;
    }

private:
    size_t frameBytes() const { return kFrameHeaderBytes + pageSize_; }
    const unsigned char* at(size_t frame) const { return log_.data() + offset(frame); }

    const std::vector<unsigned char>& log_;
    uint32_t pageSize_;
    const unsigned char* salt_;
    bool bigEndianWords_;
};

}  // namespace

WalCheck CheckWal(const std::string& walPath)
{
    WalCheck result;
    std::ifstream file(walPath, std::ios::binary | std::ios::ate);
    if (!file) {
        return result;
    }
    const std::streamoff size = file.tellg();
    if (size < static_cast<std::streamoff>(kWalHeaderBytes)) {
        return result;
    }
    std::vector<unsigned char> log(static_cast<size_t>(size));
    file.seekg(0);
    if (!file.read(reinterpret_cast<char*>(log.data()), size)) {
        return result;
    }
    const unsigned char* header = log.data();
    const uint32_t magic = bigEndian(header);
    const uint32_t pageSize = bigEndian(header + 8);
    const bool bigEndianWords = magic == kMagicBigEndian;
    const bool headerChecks = (magic == kMagicLittleEndian || magic == kMagicBigEndian) &&
                              bigEndian(header + 4) == kWalVersion && validPageSize(pageSize) &&
                              checksum({}, header, 24, bigEndianWords) == stored(header + 24);
    if (headerChecks) {
        const Frames frames(log, pageSize, header + 16, bigEndianWords);
        Checksum before = stored(header + 24);
        for (size_t frame = 0; frame < frames.count(); ++frame) {
            if (!frames.checks(frame, before)) {
                result.committedBeyond = frames.committedAfter(frame);
                result.damaged = result.committedBeyond > 0;
                result.damageOffset = frames.offset(frame);
                return result;
            }
            before = frames.storedSum(frame);
        }
        return result;
    }
    // A header that fails its check: whether frames with its salts follow and check against their
    // predecessors, whatever page size the damaged header names.
    for (uint32_t size = kSmallestPage; size <= kLargestPage; size *= 2) {
        for (const bool words : {false, true}) {
            const Frames frames(log, size, header + 16, words);
            if (frames.count() >= 2 && frames.committedAfter(0) > 0) {
                result.damaged = true;
                result.damageOffset = 0;
                result.committedBeyond = frames.committedAfter(0);
                return result;
            }
        }
    }
    return result;
}

}  // namespace RowKit
