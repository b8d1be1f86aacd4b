#pragma once

#include <string>

#include "Communication/Cmd/RouteHandlers.h"
#include "keel/Singleton.h"

namespace visitorserver {

// Handler of the visitor-record routes. Every operation writes the whole reply text into `reply`.
// Stored times are listed as plain local date and time ("2026-12-16 09:30:00"), or empty when the
// stored text names no time.
// No state; any thread. One per process: Keel::CSingleton<CVisitorRecordLogic>::Instance().
class CVisitorRecordLogic : public Keel::CNoncopyable, public IVisitorRecordHandler {
public:
    // One filtered page of visitor records and the number of all that match; the page number and
    // size are bounded as the paged reads bound them (PageBounds.h) and answered as read. A body
    // that is not the condition is answered 31-7 "Parse Json Failed.".
    void queryVisitorRecord(std::string& reply, const std::string& body) override;
    // The download failures of the visitor record `guid`.
    void queryVisitorErrorRecord(std::string& reply, const std::string& guid) override;
    // The visitor records whose permission download failed wholly or partly.
    void queryDownloadFailedRecord(std::string& reply) override;

private:
    friend class Keel::CSingleton<CVisitorRecordLogic>;
    CVisitorRecordLogic() = default;
    ~CVisitorRecordLogic() = default;
};

}  // namespace visitorserver
