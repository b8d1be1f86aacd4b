#pragma once
// The automatic check-out's pass at a moment a test chooses, run once as the task's loop runs a
// pass that has fallen due.

#include <cstddef>
#include <string>

#include "Logic/AccessDownload/VisitorAccessDownloadManager.h"
#include "Logic/AutoCheckout/AutoCheckOutTask.h"

namespace handlertest {

// One try of the whole check-out pass at `time` (a local ISO date-time text), logged as the task
// logs a try (PassRetries: an Error line when it was not stored) and not tried again; true when
// it stored. The removals it asks for go through `queue`.
inline bool checkOutPass(const std::string& time, bool notify,
                         const visitorserver::AutoCheckOutTask::QueueDownload& queue)
{
    visitorserver::PassRetries once([&queue](const std::string& passTime, bool passNotify, size_t partSize) {
        return visitorserver::AutoCheckOutTask::tryPass(passTime, passNotify, partSize, queue);
    });
    once.add(time, notify);
    return once.runDue();
}

// The same with the removals queued to the download manager, as the task queues them.
inline bool checkOutPass(const std::string& time, bool notify)
{
    return checkOutPass(time, notify, [](const std::string& visitorRecordId, visitorserver::CMDDownload cmd) {
        return Keel::CSingleton<visitorserver::VisitorAccessDownloadManager>::Instance().addDownload(visitorRecordId,
                                                                                                     cmd);
    });
}

}  // namespace handlertest
