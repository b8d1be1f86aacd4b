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
    // The ids go in unchanged, in request order; the answer comes as soon as their pairs are
    // marked (addDownload never waits for a lane): every controller of each record's ledger and
    // groups compares it again.
    auto& downloads = Keel::CSingleton<VisitorAccessDownloadManager>::Instance();
    for (const std::string& id : request.visitorRecordList) {
        downloads.addDownload(id, CMD_BY_STATUS);
    }
    handler::answerSuccess(reply);
}

}  // namespace visitorserver
