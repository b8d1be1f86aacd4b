#pragma once

#include <cstdint>
#include <string>

namespace RowKit {

// What a look at a database's write-ahead log ("<file>-wal") before it is opened found.
struct WalCheck {
    // True when committed writes lie beyond a part of the log that fails its checks: the engine
    // would replay the log only up to the damage and drop those writes for good at its next
    // checkpoint. A log cut at its end (a torn last transaction) is not damaged.
    bool damaged = false;
    uint64_t damageOffset = 0;     // the byte where the first failing part begins
    uint64_t committedBeyond = 0;  // commit frames beyond it that still check against their predecessors
};

// Checks the log at `walPath` frame by frame as the log format defines it, over the bytes as written
// (no key needed): the header's own checksum, then each frame's salts and its checksum taken on from
// the checksum its predecessor stores. When a frame fails and a later commit frame with the log's
// salts checks, or the header fails while frames with its salts follow that check, the log is
// damaged. A missing, empty or unreadable log is not damaged (the engine's own open then decides).
WalCheck CheckWal(const std::string& walPath);

}  // namespace RowKit
