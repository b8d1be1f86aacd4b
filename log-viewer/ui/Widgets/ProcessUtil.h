#pragma once

#include <functional>
#include <string>
#include <vector>

namespace Keel {
namespace ProcessUtil {

// Starts the program of a command line and returns without waiting for it. The command line is
// split as the framework writes it: blanks separate the arguments, double quotes group a part
// with blanks and are dropped; the first part is the program, whose "\" separators become "/"
// and whose ".exe" suffix is dropped. The program is started with that argument list, never
// through a shell, and no part is cut. The flags (wait, show
// hidden) and the handle are not used here. False when the line names no program or the program
// cannot be started.
bool LaunchApp(const std::string& commandLine, bool wait, bool hidden, void* handle);

// The parts of a command line as LaunchApp splits it (program first, separators unchanged).
std::vector<std::string> SplitCommandLine(const std::string& commandLine);

// Replaces what LaunchApp does with a command line (tests watch the player's command line);
// an empty function restores the real start. GUI thread.
void SetLauncher(std::function<bool(const std::string&)> launcher);

}  // namespace ProcessUtil
}  // namespace Keel
