#pragma once

#include <string>
#include <vector>

namespace SchemaShift {

// One copy of a component's database files from one folder to another. An export fills destPath
// (the chosen folder), destFolder ("VisitorManagement.S") and sourcePath (the database folder); an
// import fills destPath (the import folder), sourcePath (the chosen folder) and sourceFolder
// ("VisitorManagement.S").
struct DBImplHelperParams {
    std::string destPath;              // absolute, existing folder to copy into
    std::string destFolder;            // folder below destPath for the copies, made when missing; "" for destPath itself
    std::string sourcePath;            // absolute, existing folder to copy from
    std::string sourceFolder;          // folder below sourcePath that holds the files; "" for sourcePath itself
    std::vector<std::string> dbNames;  // file names to copy, such as "VisitorManagement"
};

// Export and import of a component's configuration files.
class CDBExportAndImportImplHelper {
public:
    // Copies each named file from sourcePath/sourceFolder into destPath/destFolder, with the
    // engine's non-empty logs beside it ("-wal", "-journal"); the destination's own logs and
    // index ("-shm") are removed first, so that no stale log is played into the copy. Each copy
    // replaces its destination whole or leaves it untouched, owner-only (0600); a new folder is
    // owner-only (0700). False, with `msg` naming the folder or file and the reason, when a path
    // is not absolute or missing, a name is not a plain file name, or a copy fails; the files
    // before it are already copied. `msg` is empty after success. The caller makes sure nothing
    // writes the source files meanwhile: a live database is copied while its connection is held
    // (RowKit::CSQLite3Conn::CHold) and after its log was checkpointed into the file
    // (RowKit::CSQLite3Conn::Checkpoint), so that the copy holds every committed batch.
    bool copyFiles(std::string& msg, const DBImplHelperParams& params);
};

}  // namespace SchemaShift
