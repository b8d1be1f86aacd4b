#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace scratch {

// A new folder under /tmp, removed with everything in it at the end of its scope.
class Folder {
public:
    Folder()
    {
        char pattern[] = "/tmp/commonmethod-test-XXXXXX";
        if (::mkdtemp(pattern) != nullptr) {
            path_ = pattern;
        }
        EXPECT_FALSE(path_.empty());
    }
    ~Folder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    // The folder's path followed by `relative` (give it a leading "/").
    std::string operator()(const std::string& relative = std::string()) const { return path_ + relative; }

private:
    std::string path_;
};

// Sets (or, with nullopt, removes) an environment variable for the scope and restores it after.
class Env {
public:
    Env(const char* name, const std::optional<std::string>& value) : name_(name)
    {
        if (const char* old = ::getenv(name)) {
            saved_ = old;
        }
        put(value);
    }
    ~Env() { put(saved_); }
    Env(const Env&) = delete;
    Env& operator=(const Env&) = delete;

private:
    void put(const std::optional<std::string>& value)
    {
        if (value) {
            ::setenv(name_, value->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }

    const char* name_;
    std::optional<std::string> saved_;
};

inline std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void writeFile(const std::string& path, const std::string& content)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

// Permission bits of a file or folder (0 when it is missing).
inline unsigned permissions(const std::string& path)
{
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    return error ? 0u : static_cast<unsigned>(status.permissions()) & 0777u;
}

}  // namespace scratch
