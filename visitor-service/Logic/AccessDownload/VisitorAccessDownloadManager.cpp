#include "Logic/AccessDownload/VisitorAccessDownloadManager.h"

namespace visitorserver {

class VisitorAccessDownload {};

VisitorAccessDownloadManager::VisitorAccessDownloadManager() = default;

VisitorAccessDownloadManager::~VisitorAccessDownloadManager()
{
    stop();
}

void VisitorAccessDownloadManager::addDownload(DownloadQueueItem item)
{
    std::lock_guard<std::mutex> lock(queueLock_);
    queue_.push_back(std::move(item));
    queued_ = queue_.size();
}

void VisitorAccessDownloadManager::addDownload(std::string visitorRecordId, CMDDownload cmd)
{
    addDownload(DownloadQueueItem{std::move(visitorRecordId), cmd});
}

void VisitorAccessDownloadManager::start() {}

void VisitorAccessDownloadManager::stop()
{
    stop_ = true;
    EndThread();
}

size_t VisitorAccessDownloadManager::queuedCount() const
{
    return queued_;
}

void VisitorAccessDownloadManager::threadProc() {}

bool VisitorAccessDownloadManager::downloadNext()
{
    return false;
}

}  // namespace visitorserver
