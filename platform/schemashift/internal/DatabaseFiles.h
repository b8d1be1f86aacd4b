#pragma once

#include <filesystem>
#include <string>

namespace SchemaShift {
namespace internal {

// A database file travels with the engine's files beside it ("<file>-wal", the log of committed
// pages not yet moved into the file; "<file>-journal"; "<file>-shm", the log's index, which the
// engine rebuilds): without its log a copy would lack committed data, and a stale log beside a new
// copy would be played into it.

std::filesystem::path withSuffix(const std::filesystem::path& file, const char* suffix);

// Removes the file and all its companions; a missing one is no error.
void removeWithCompanions(const std::filesystem::path& file);

// Copies `from` to `to` (each file whole or not at all, owner-only) with the non-empty logs beside
// `from`; the companions beside `to` that `from` lacks are removed, so none is stale. False, with
// `why` naming the file and the reason, when a copy fails.
bool copyWithCompanions(const std::filesystem::path& from, const std::filesystem::path& to, std::string& why);

}  // namespace internal
}  // namespace SchemaShift
