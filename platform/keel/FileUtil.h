#pragma once

#include <string>

namespace Keel {
namespace FileUtil {

// The folder of the running program (resolved from /proc/self/exe, so independent of the
// current directory), ending with "/". Empty only when the kernel cannot tell the path.
std::string GetCurExeDir();

// Keeps a UTF-8 copy of `dirUtf8` for GetCurExeDirUtf8; GetCurExeDir is not affected.
// Thread-safe.
void InitCurExeDirUtf8(const std::string& dirUtf8);

// The folder last given to InitCurExeDirUtf8, or GetCurExeDir() (already UTF-8 here) before
// the first call.
std::string GetCurExeDirUtf8();

}  // namespace FileUtil
}  // namespace Keel
