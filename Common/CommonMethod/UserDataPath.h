#pragma once

#include <mutex>
#include <string>

#include "keel/Singleton.h"

namespace comm_method {

// Reads the whole file at `path` into `content`, with every trailing line feed removed (a file of
// nothing but line feeds comes back unchanged). When `path` cannot be read or is empty, the
// `alternative` is read instead; an empty alternative means the same folder and file name with
// the last extension replaced by ".data" ("DESetup.xml" -> "DESetup.data"). False when neither
// gives a non-empty regular file.
bool readWholeFile(std::string& content, const std::string& path, const std::string& alternative = std::string());

// The folders in which a component of the suite keeps its data, below one user-data root that
// the components share.
//
// The root lies below the public users' folder (setting VS_PUBLIC_USERS_DIR, see docs/settings.md)
// when the program lies on the system drive, which on Linux is any absolute base directory; with
// HOMEDRIVE set (as on a foreign-drive layout) a base directory whose first byte differs from
// HOMEDRIVE's takes the root beside the installation, baseDir + "../../UserData/". Every
// directory text ends with "/"; directories and files made here are owner-only (0700, 0600).
//
// One instance per process (Keel::CSingleton<CUserDataPath>::Instance()); init runs once on the
// main thread before other threads start, after which every operation may be called from any
// thread.
class CUserDataPath : public Keel::CNoncopyable {
public:
    CUserDataPath() = default;

    // Sets up the root and the component's folders and log4cxx properties file. A product or
    // version type of -1 is read from baseDir + "maintain/Setup.xml.benchmark". False for an empty
    // component name, a product type other than 0 and 1, or a root that cannot be made.
    bool init(const std::string& baseDir, const std::string& componentName, int productType, int versionType);

    std::string rootPath() const;
    // The component's own folder (which holds its database), created; empty before init or when
    // it cannot be made.
    std::string componentPath();
    std::string dbPath();
    std::string logPath() const;
    std::string dumpPath() const;
    // The absolute path of the component's log4cxx properties file.
    std::string logPropertiesPath();
    std::string importPath() const;
    // True when init found the component's own folder missing while the component's log folder
    // held its log: the folder was there before, and went, its database with it. init makes the
    // folder anew.
    bool componentFolderWentMissing() const;

private:
    // rootDir + sub + componentName + "/", ensured; empty when it cannot be.
    std::string componentSubPath(const std::string& sub) const;
    // The same below the top-level folder `top` ("Log/"), which is ensured first.
    std::string componentPathBelow(const std::string& top) const;
    bool prepareLogProperties(const std::string& baseDir);

    std::string rootDir;
    std::string componentName;
    std::string baseDir;
    std::mutex cacheMutex;
    std::string componentDirCache;  // filled by the first componentPath that succeeds
    bool componentFolderGone = false;
};

}  // namespace comm_method
