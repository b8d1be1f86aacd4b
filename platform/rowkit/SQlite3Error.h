#pragma once

#include <stdexcept>
#include <string>

namespace RowKit {

// A failure of the database: the engine's result code (SQLITE_NOTADB for a wrong key, ...) and
// its message. Thrown by CSQLite3Conn::Open and CSQLite3Conn::Execute.
class CSQlite3Error : public std::runtime_error {
public:
    CSQlite3Error(int code, const std::string& message) : std::runtime_error(message), code_(code) {}

    int ErrCode() const { return code_; }
    const char* ErrMsg() const { return what(); }
    // The engine found no room to write (SQLITE_FULL: a full disk, or a file at its size limit).
    bool NoRoom() const { return (code_ & 0xff) == 13; }
    // A page did not read: damaged, or not a page of a database under the key (SQLITE_CORRUPT,
    // SQLITE_NOTADB).
    bool Damage() const { return (code_ & 0xff) == 11 || (code_ & 0xff) == 26; }

private:
    int code_;
};

}  // namespace RowKit
