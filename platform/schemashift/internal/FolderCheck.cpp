#include "schemashift/internal/FolderCheck.h"

#include <filesystem>
#include <system_error>

namespace SchemaShift {
namespace internal {

bool isPlainName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

bool isAbsoluteDirectory(const std::string& path)
{
    std::error_code error;
    return !path.empty() && path[0] == '/' && std::filesystem::is_directory(path, error);
}

std::string systemErrorText(int error)
{
    return std::error_code(error, std::generic_category()).message();
}

std::string describe(const RowKit::CSQlite3Error& error)
{
    return std::string(error.ErrMsg()) + " (code " + std::to_string(error.ErrCode()) + ")";
}

}  // namespace internal
}  // namespace SchemaShift
