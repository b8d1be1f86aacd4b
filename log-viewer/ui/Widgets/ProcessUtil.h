#pragma once

#include <functional>
#include <string>
#include <vector>

namespace Keel {
namespace ProcessUtil {

// Starts program with the given arguments, each handed over whole as one argument (blanks,
// quotes and any length included), never through a shell, and returns without waiting for it.
// The suite writes its programs' paths with "\" separators and the ".exe" suffix: here the
// separators become "/" and the suffix is dropped. The flags (wait, show hidden) and the handle
// are not used here. False when program is empty or cannot be started.
bool LaunchApp(const std::string& program, const std::vector<std::string>& arguments, bool wait, bool hidden,
               void* handle);

// Replaces what LaunchApp does (tests watch the player's program and arguments); an empty
// function restores the real start. GUI thread.
using Launcher = std::function<bool(const std::string& program, const std::vector<std::string>& arguments)>;
void SetLauncher(Launcher launcher);

}  // namespace ProcessUtil
}  // namespace Keel
