#pragma once

#include "keel/ReplacingFile.h"

namespace Log {

// What a backup writer reports when its writing has ended; the search window words each. A backup
// is written under a temporary name beside the file asked for and put in its place once whole
// (Keel::CReplacingFile), so every result but BackupWritten leaves an earlier file of that name as
// it was and no file of the backup's.
enum BackupResult : int {
    BackupNotOpened = 0,   // the file could not be made
    BackupWritten = 1,     // whole, under the name asked for
    BackupNotWritten = 2,  // a write, or putting the file in place, failed
    BackupNoRoom = 3,      // a write failed because the disk is full
};

// The result of a file that has been finished.
inline BackupResult backupResult(Keel::CReplacingFile::Outcome outcome) {
    switch (outcome) {
    case Keel::CReplacingFile::Outcome::Replaced:
        return BackupWritten;
    case Keel::CReplacingFile::Outcome::NoRoom:
        return BackupNoRoom;
    case Keel::CReplacingFile::Outcome::NotWritten:
        break;
    }
    return BackupNotWritten;
}

}  // namespace Log
