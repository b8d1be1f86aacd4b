#pragma once
// For a bare engine connection beside the service's code in one process: the service's connection
// holds its file as its only one (the log index in its memory), so it lets go of the file while
// this object lives, and opens it again (shared, with its page cache) when the object goes.

#include <string>

#include "DatabaseSession/DatabaseConn.h"

namespace benchservice {

class ServiceConnectionAside {
public:
    explicit ServiceConnectionAside(const std::string& path) : path_(path) { visitorserver::database().Close(); }
    ~ServiceConnectionAside()
    {
        try {
            visitorserver::database().Open(path_, false, std::string());
            // A cache left at the engine's size only slows the next benchmark down.
            (void)visitorserver::database().execute("PRAGMA cache_size = -" +
                                                    std::to_string(visitorserver::CDatabaseConn::cacheKiBForFile(path_)));
        } catch (const RowKit::CSQlite3Error&) {
            // the next benchmark finds the connection closed and reports its statements as failed
        }
    }
    ServiceConnectionAside(const ServiceConnectionAside&) = delete;
    ServiceConnectionAside& operator=(const ServiceConnectionAside&) = delete;

private:
    std::string path_;
};

}  // namespace benchservice
