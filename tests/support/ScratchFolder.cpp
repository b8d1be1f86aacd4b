#include "support/ScratchFolder.h"

#include <ctime>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

namespace support {

Folder::Folder()
{
    char pattern[] = "/tmp/vs-test-XXXXXX";
    if (::mkdtemp(pattern) != nullptr) {
        path_ = pattern;
    }
    EXPECT_FALSE(path_.empty()) << "no folder under /tmp";
}

Folder::~Folder()
{
    if (!path_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
}

Env::Env(const char* name, const std::optional<std::string>& value) : name_(name)
{
    if (const char* old = ::getenv(name)) {
        saved_ = old;
    }
    put(value);
}

Env::~Env()
{
    put(saved_);
}

void Env::put(const std::optional<std::string>& value)
{
    if (value) {
        ::setenv(name_, value->c_str(), 1);
    } else {
        ::unsetenv(name_);
    }
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writeFile(const std::string& path, const std::string& content)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

unsigned permissions(const std::string& path)
{
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    return error ? 0u : static_cast<unsigned>(status.permissions()) & 0777u;
}

TimeZone::TimeZone(const char* rule)
{
    if (const char* old = ::getenv("TZ")) {
        saved_ = old;
    }
    ::setenv("TZ", rule, 1);
    ::tzset();
}

TimeZone::~TimeZone()
{
    if (saved_) {
        ::setenv("TZ", saved_->c_str(), 1);
    } else {
        ::unsetenv("TZ");
    }
    ::tzset();
}

}  // namespace support
