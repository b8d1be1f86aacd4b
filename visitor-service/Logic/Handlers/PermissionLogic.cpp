#include "Logic/PermissionLogic.h"

#include "DatabaseSession/DatabaseConn.h"
#include "DatabaseSession/VisitorRecordSession.h"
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
            // A registered record without numbers (a registration a terminal passed on) first
            // gets them as a live registration would; a number that cannot be stored fails the
            // request as a mark does.
            bool numbered = false;
            if (!numberRegisteredVisit(id, std::string(), numbered) || !downloads.pushDownload(id)) {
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
