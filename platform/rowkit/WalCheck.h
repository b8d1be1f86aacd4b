#pragma once

#include <cstdint>
#include <string>

namespace RowKit {

// What a look at a database's write-ahead log ("<file>-wal") before it is opened found.
struct WalCheck {
    // True when committed writes lie beyond a part of the log that fails its checks: the engine
    // would replay the log only up to the damage (or, with a failed header, not at all) and drop
    // those writes for good at its next checkpoint. A log cut at its end (a torn last transaction)
    // is not damaged.
    bool damaged = false;
    uint64_t damageOffset = 0;     // the byte where the first failing part begins (0: the header)
    uint64_t committedBeyond = 0;  // commit frames beyond it that still check against their predecessors
};

// The page size of every file RowKit makes: the engine's default, which RowKit never changes (a
// test holds the engine to it).
constexpr uint32_t kWalPageSize = 1024;

// Checks the log at `walPath` frame by frame as the log format defines it, over the bytes as written
// (no key needed), reading one frame at a time: the header's own checksum, then each frame's salts
// and its checksum taken on from the checksum its predecessor stores. When a frame fails and a later
// commit frame with the log's salts checks, the log is damaged. When the header fails, its salts and
// page size are not trusted: the salts are those of the first frame whose checksum chains from its
// predecessor's, tried with kWalPageSize (and the page size the header names, when that is a valid
// one) and both checksum byte orders; a commit frame with those salts that chains makes the log
// damaged. A missing, empty or unreadable log is not damaged (the engine's own open then decides).
//
// What it cannot tell apart (docs/database.md): a header torn while the log restarted, behind which
// the frames of the earlier generation (already in the database file) still chain, looks damaged.
WalCheck CheckWal(const std::string& walPath);

}  // namespace RowKit
