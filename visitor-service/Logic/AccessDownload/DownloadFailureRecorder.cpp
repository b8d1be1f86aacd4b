#include "Logic/AccessDownload/DownloadFailureRecorder.h"

#include <utility>

#include "DatabaseSession/FailStatusRecordSession.h"

namespace visitorserver {

CDownloadFailureRecorder::CDownloadFailureRecorder(std::string visitorRecordId, std::string deviceId)
    : visitorRecordId_(std::move(visitorRecordId)), deviceId_(std::move(deviceId))
{
}

bool CDownloadFailureRecorder::store(int failType, const std::string& errorCode, int downloadType) const
{
    FailStatusRecordInfo row;
    row.VisitorRecordID = visitorRecordId_;
    row.DeviceGuid = deviceId_;
    row.FailType = failType;
    row.ErrorCode = errorCode;
    row.DownloadType = downloadType;
    return FailStatusRecordSession::insert(row);
}

bool CDownloadFailureRecorder::clear() const
{
    // Read first: a delete is a synced write even when it matches nothing, and the devices of a
    // record would queue behind one another for it.
    // A read that failed removes anyway.
    int32_t failType = -1;
    if (FailStatusRecordSession::queryFailType(failType, visitorRecordId_, deviceId_) && failType == -1) {
        return true;
    }
    return FailStatusRecordSession::removeResult(visitorRecordId_, deviceId_);
}

}  // namespace visitorserver
