#include "schemashift/internal/DatabaseFiles.h"

#include <system_error>

#include "osl/OslFile.h"
#include "schemashift/internal/FolderCheck.h"

namespace SchemaShift {
namespace internal {

namespace {

namespace fs = std::filesystem;

// The logs that hold data of their database file, and the index, which never needs a copy.
const char* const kLogs[] = {"-wal", "-journal"};
const char kIndex[] = "-shm";

bool copyOne(const fs::path& from, const fs::path& to, std::string& why)
{
    if (OSL_CopyFile(from.c_str(), to.c_str(), 0) != 0) {
        why = "cannot copy [" + from.string() + "] to [" + to.string() + "]: " +
              systemErrorText(OSL_GetSystemLastError());
        return false;
    }
    return true;
}

}  // namespace

fs::path withSuffix(const fs::path& file, const char* suffix)
{
    return fs::path(file.string() + suffix);
}

void removeWithCompanions(const fs::path& file)
{
    std::error_code ignored;
    fs::remove(file, ignored);
    for (const char* log : kLogs) {
        fs::remove(withSuffix(file, log), ignored);
    }
    fs::remove(withSuffix(file, kIndex), ignored);
}

bool copyWithCompanions(const fs::path& from, const fs::path& to, std::string& why)
{
    std::error_code ignored;
    // The old index and logs go first: none may meet the new file.
    fs::remove(withSuffix(to, kIndex), ignored);
    for (const char* log : kLogs) {
        fs::remove(withSuffix(to, log), ignored);
    }
    if (!copyOne(from, to, why)) {
        return false;
    }
    for (const char* log : kLogs) {
        const fs::path source = withSuffix(from, log);
        std::error_code error;
        if (fs::is_regular_file(source, error) && fs::file_size(source, error) > 0 && !error &&
            !copyOne(source, withSuffix(to, log), why)) {
            return false;
        }
    }
    return true;
}

}  // namespace internal
}  // namespace SchemaShift
