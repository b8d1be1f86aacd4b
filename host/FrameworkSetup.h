#pragma once

#include <string>

namespace frameworkhost {

// The framework's own place below the user-data root that the components share.
struct FrameworkPaths {
    std::string root;           // the user-data root, ending in "/"
    std::string setupFile;      // root + "Framework.S/DESetup.xml"
    std::string logProperties;  // the framework's log4cxx properties file (may not exist)
};

// Finds the user-data root as the components do (comm_method::CUserDataPath, component
// "Framework.S", `baseDir` being a component program's folder + "../") and makes the
// framework's folders. False when the root cannot be found or made (for instance when
// baseDir + "maintain/Setup.xml.benchmark" is missing).
bool prepareFrameworkPaths(const std::string& baseDir, FrameworkPaths& paths);

// Makes the database set-up file at `path` unless it (or its "DESetup.data" stand-in) is there:
// four random segments in the set-up XML document, encrypted with the set-up file's key and
// initialisation vector (comm_method::setupFileAESParams), in Base64, owner-only (0600), written
// whole or not at all. `created` tells whether a file was made. False when none is there after.
bool ensureSetupFile(const std::string& path, bool& created);

}  // namespace frameworkhost
