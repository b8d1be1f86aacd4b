#pragma once

#include <string>
#include <string_view>

namespace Keel {

// A file written under a temporary name in the folder of the file asked for and put in its place
// (renamed over it) only once it is whole: until then, and after any failure, a file of the asked
// name stays as it was, and the temporary file is removed. The asked name may be a symbolic link;
// the file it points to is the one replaced. One thread at a time; the writer may write from
// another thread than the one that made it, as long as the two do not overlap.
class CReplacingFile {
public:
    // How the file ended.
    enum class Outcome {
        Replaced,    // whole, under the asked name
        NotWritten,  // a write, or putting the file in place, failed
        NoRoom,      // a write failed for want of room on the disk (or of quota)
    };

    // path: the file asked for, in the local code page.
    explicit CReplacingFile(std::string path);
    // Removes the temporary file unless the file was put in place.
    ~CReplacingFile();
    CReplacingFile(const CReplacingFile&) = delete;
    CReplacingFile& operator=(const CReplacingFile&) = delete;

    // Makes the temporary file, empty, with the permissions (and, where this process may, the
    // owner) of an earlier file of the asked name, else those a new file gets. False when the
    // asked name is a folder or anything but a plain file, an earlier file that this process may
    // not write (it is not replaced either), or the temporary file cannot be made.
    bool create();
    // The temporary file, for a writer that opens it by name; empty before create.
    const std::string& temporaryPath() const { return m_temporary; }
    // Appends text to the temporary file; false when not all of it was written (why is kept for
    // finish).
    bool write(std::string_view text);
    // Ends the file. whole: every write of the writer reached the file (a writer with its stream of
    // its own flushes and closes it first, and tells with noRoom whether a write failed for want
    // of room). A whole file replaces the asked one; otherwise, or when that fails, the temporary
    // file is removed and the asked one left as it was. Once only; NotWritten without create.
    Outcome finish(bool whole, bool noRoom = false);

private:
    std::string m_path;       // the file replaced
    std::string m_temporary;
    int m_fd = -1;
    int m_error = 0;  // of the first failed write
    bool m_replaced = false;
};

}  // namespace Keel
