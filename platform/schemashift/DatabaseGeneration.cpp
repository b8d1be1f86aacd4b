#include "schemashift/DatabaseGeneration.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "schemashift/internal/FolderCheck.h"
#include "schemashift/internal/Generation.h"

namespace SchemaShift {

namespace internal {

namespace {

const char kMarkerSuffix[] = ".generation";
const char kTable[] = "DatabaseGeneration";
// A marker is one number and a line feed; anything much longer is not one.
constexpr size_t kMostMarkerBytes = 64;

// Writes `text` to the file at `path` whole or not at all (a file beside it, synced, then moved
// into place), owner-only. False, with `msg`, when it cannot.
bool replaceFile(const std::string& path, const std::string& text, std::string& msg)
{
    const std::string fresh = path + ".new";
    const int fd = ::open(fresh.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    bool written = fd >= 0 && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) &&
                   ::fsync(fd) == 0;
    const int error = fd < 0 || !written ? errno : 0;
    if (fd >= 0) {
        written = ::close(fd) == 0 && written;
    }
    if (written && ::rename(fresh.c_str(), path.c_str()) == 0) {
        return true;
    }
    msg = "cannot write [" + path + "]: " + systemErrorText(error != 0 ? error : errno);
    ::unlink(fresh.c_str());
    return false;
}

}  // namespace

std::string generationMarker(const std::string& dbFolder, const std::string& name)
{
    return (std::filesystem::path(dbFolder) / (name + kMarkerSuffix)).string();
}

std::optional<int64_t> readGenerationMarker(const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "rbe");
    if (file == nullptr) {
        return std::nullopt;
    }
    char text[kMostMarkerBytes + 1] = {};
    const size_t size = std::fread(text, 1, kMostMarkerBytes, file);
    std::fclose(file);
    size_t digits = 0;
    int64_t value = 0;
    for (; digits < size && text[digits] >= '0' && text[digits] <= '9' && digits < 18; ++digits) {
        value = value * 10 + (text[digits] - '0');
    }
    if (digits == 0 || (digits < size && text[digits] != '\n')) {
        return std::nullopt;
    }
    return value;
}

bool readGeneration(RowKit::CSQLite3Conn& conn, int64_t& generation, std::string& msg)
{
    generation = 0;
    try {
        RowKit::CSQLite3Recordset records;
        conn.Execute("SELECT name FROM sqlite_master WHERE type = 'table' AND name = ?", {kTable}, records);
        if (records.IsEOF()) {
            return true;  // a schema from before the generation
        }
        int64_t found = 0;
        conn.ExecuteEach("SELECT max(Generation) FROM DatabaseGeneration", {},
                         [&found](const RowKit::CSQLite3Row& row) { found = row.GetInt64(0); });
        generation = found;
        return true;
    } catch (const RowKit::CSQlite3Error& error) {
        msg = "cannot read the generation of the database: " + describe(error);
        return false;
    }
}

void storeGeneration(RowKit::CSQLite3Conn& conn, int64_t generation)
{
    RowKit::CSQLite3Conn::CBatch batch(conn);
    conn.Execute("DELETE FROM DatabaseGeneration");
    conn.Execute("INSERT INTO DatabaseGeneration (Generation) VALUES (?)", {generation});
    if (!batch.Commit()) {
        throw RowKit::CSQlite3Error(1, "the generation could not be committed");
    }
}

}  // namespace internal

bool advanceGeneration(RowKit::CSQLite3Conn& conn, const std::string& dbFolder, const std::string& name,
                       std::string& msg)
{
    int64_t generation = 0;
    if (!internal::readGeneration(conn, generation, msg)) {
        return false;
    }
    const std::string marker = internal::generationMarker(dbFolder, name);
    const int64_t next = std::max(generation, internal::readGenerationMarker(marker).value_or(0)) + 1;
    try {
        internal::storeGeneration(conn, next);
    } catch (const RowKit::CSQlite3Error& error) {
        msg = "cannot store the generation of the database: " + internal::describe(error);
        return false;
    }
    return internal::replaceFile(marker, std::to_string(next) + "\n", msg);
}

}  // namespace SchemaShift
