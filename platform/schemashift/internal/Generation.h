#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "rowkit/SQLite3Conn.h"

namespace SchemaShift {
namespace internal {

// The pieces of the database generation (see DatabaseGeneration.h).

// The marker file of database `name` in `dbFolder`.
std::string generationMarker(const std::string& dbFolder, const std::string& name);

// The number the marker at `path` holds; nullopt when there is none, or it does not read as one.
std::optional<int64_t> readGenerationMarker(const std::string& path);

// The generation of the open database: 0 for a database whose schema has no generation yet. False,
// with `msg`, when it cannot be read.
bool readGeneration(RowKit::CSQLite3Conn& conn, int64_t& generation, std::string& msg);

// Stores `generation` in the open database at the newest version, inside the caller's batch when
// it has one. Throws RowKit::CSQlite3Error when it cannot.
void storeGeneration(RowKit::CSQLite3Conn& conn, int64_t generation);

}  // namespace internal
}  // namespace SchemaShift
