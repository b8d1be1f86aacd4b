#include "Logic/PermissionLogic.h"

#include "JSONStruct/PermissionRecords.h"
#include "Logic/AccessDownload/VisitorAccessDownloadManager.h"
#include "Logic/Handlers/RequestFrame.h"

namespace visitorserver {

void CPermissionLogic::downloadPermission(std::string& reply, const std::string& body)
{
    protocol::DownloadPermissionInfo request;
    if (!handler::readRequest(reply, request, body)) {
        return;
    }
    // Each addDownload waits while a record's download is in progress (the queue lock is held
    // meanwhile); the ids go in unchanged, in request order.
    auto& downloads = Keel::CSingleton<VisitorAccessDownloadManager>::Instance();
    for (const std::string& id : request.visitorRecordList) {
        downloads.addDownload(DownloadQueueItem{id, CMD_BY_STATUS});
    }
    handler::answerSuccess(reply);
}

}  // namespace visitorserver
