#include "Logic/PermissionLogic.h"

#include "DatabaseSession/DatabaseConn.h"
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
    // marked (the desk's push never waits for a lane): every controller of each record's ledger
    // and groups is sent the record again, whatever the ledger says. One batch for the request:
    // a mark that cannot be written stores none of them and answers the database failure.
    auto& downloads = Keel::CSingleton<VisitorAccessDownloadManager>::Instance();
    const bool marked = CDatabaseConn::runBatch([&] {
        for (const std::string& id : request.visitorRecordList) {
            if (!downloads.pushDownload(id)) {
                return false;
            }
        }
        return true;
    });
    if (!marked) {
        handler::answerDatabaseFailed(reply);
        return;
    }
    handler::answerSuccess(reply);
}

}  // namespace visitorserver
