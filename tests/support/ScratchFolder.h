#pragma once
// Throw-away folders, environment variables for a scope, and small file helpers for tests.

#include <optional>
#include <string>
#include <vector>

namespace support {

// A new folder under /tmp, removed with everything in it at the end of its scope. A folder that
// cannot be made is a test failure (and an empty path).
class Folder {
public:
    Folder();
    ~Folder();
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    // The folder's path followed by `relative` (give it a leading "/").
    std::string operator()(const std::string& relative = std::string()) const { return path_ + relative; }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// A folder on a small file system of its own (a tmpfs mounted for the scope), for tests of a full
// disk. Mounting needs privileges a test may lack: without them mounted() is false and the test
// skips what needs it. Unmounted at the end of the scope, also while a file in it is still open.
class SmallDisk {
public:
    explicit SmallDisk(unsigned long long bytes);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return mounted_; }
    // The folder's path followed by `relative` (give it a leading "/").
    std::string operator()(const std::string& relative = std::string()) const { return folder_(relative); }
    // Takes all the free room but `leave` bytes (rounded to whole pages of the file system) with a
    // file of its own; makeRoom removes that file.
    void fill(unsigned long long leave);
    void makeRoom();
    unsigned long long freeBytes() const;

private:
    Folder folder_;
    bool mounted_ = false;
};

// The files below `folder` that this process holds open, removed ones too ("... (deleted)").
std::vector<std::string> openFilesUnder(const std::string& folder);

// Sets (or, with nullopt, removes) an environment variable for the scope and restores it after.
class Env {
public:
    Env(const char* name, const std::optional<std::string>& value);
    ~Env();
    Env(const Env&) = delete;
    Env& operator=(const Env&) = delete;

private:
    void put(const std::optional<std::string>& value);

    const char* name_;
    std::optional<std::string> saved_;
};

// The process's local time zone set to the POSIX rule `rule` ("<+08>-8") for the scope, and put
// back after.
class TimeZone {
public:
    explicit TimeZone(const char* rule);
    ~TimeZone();
    TimeZone(const TimeZone&) = delete;
    TimeZone& operator=(const TimeZone&) = delete;

private:
    std::optional<std::string> saved_;
};

// The whole content of a file ("" when it cannot be read).
std::string readFile(const std::string& path);
// Writes `content` as the whole file, making its folders first.
void writeFile(const std::string& path, const std::string& content);
// Permission bits of a file or folder (0 when it is missing).
unsigned permissions(const std::string& path);

}  // namespace support
