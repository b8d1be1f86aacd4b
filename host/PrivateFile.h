#pragma once

#include <string>

namespace frameworkhost {

// Writes `content` to `path` as an owner-only file (0600): first into a new file beside it, then
// renamed over `path`, so a reader sees either the whole file or none. The folder must exist.
// False (nothing left behind) when any step fails.
bool writePrivateFile(const std::string& path, const std::string& content);

}  // namespace frameworkhost
