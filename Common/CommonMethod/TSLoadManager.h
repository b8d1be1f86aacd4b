#pragma once

#include <atomic>
#include <map>
#include <string>

#include <boost/thread/shared_mutex.hpp>

#include "keel/Singleton.h"

namespace comm_method {

// The folder name ("English", ...) and the translation file name ("en.ts", ...) of a language
// number given on the command line; the empty text for a number outside the table (0 to 36).
std::string getLanguageName(int languageType);
std::string getLanguageFileName(int languageType);

// The process's translation table, loaded from Qt Linguist .ts files: a map from each message's
// source text to its translation.
//
// One instance per process (Keel::CSingleton<CTSLoadManager>::Instance()). init and loadTranslate
// run at start-up; translate may then be called from any number of threads at once (a load in
// progress holds them off).
class CTSLoadManager : public Keel::CNoncopyable {
public:
    CTSLoadManager() = default;
    ~CTSLoadManager();

    // Empties the table and switches translation on; only the first call does anything.
    void init();
    // Adds every message of the .ts file at `path` that has one source and one translation
    // element (a later message with the same source wins); other messages are skipped. A file
    // that cannot be read is logged and changes nothing.
    void loadTranslate(const std::string& path);
    // The translation of `text` (possibly empty, for an unfinished one), or `text` itself when
    // there is none or init has not run.
    std::string translate(const std::string& text) const;

private:
    std::atomic<bool> loaded{false};
    std::map<std::string, std::string> translations;
    mutable boost::shared_mutex mutex;
};

}  // namespace comm_method
