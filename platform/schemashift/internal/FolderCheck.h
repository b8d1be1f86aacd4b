#pragma once

#include <string>

#include "rowkit/SQlite3Error.h"

namespace SchemaShift {
namespace internal {

// A name of one file or folder: not empty, not "." or "..", no "/".
bool isPlainName(const std::string& name);
// An absolute path of an existing directory.
bool isAbsoluteDirectory(const std::string& path);
// The text of a system error number.
std::string systemErrorText(int error);
// The engine's message of `error` and its code: "<message> (code <n>)".
std::string describe(const RowKit::CSQlite3Error& error);

}  // namespace internal
}  // namespace SchemaShift
