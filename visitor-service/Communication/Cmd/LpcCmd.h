#pragma once

#include <string>
#include <vector>

#include "Communication/Replies.h"
#include "ipcbridge/LPCData.h"
#include "keel/Error.h"

namespace visitorserver {

// Request method numbers of the "method" header.
enum MethodType : int {
    METHOD_NONE = 0,         // any other text, or no header
    METHOD_POST = 1,         // "POST"
    METHOD_POST_GET = 2,     // "POST_GET"
    METHOD_POST_DELETE = 3,  // "POST_DELETE"
};

// The command object through which one call is answered: made by CCmdManager's dispatch over the
// call and a fresh reply record, it runs one route or IPC-method operation, which fills the
// reply. It owns neither record and lives for one dispatch, on the dispatching thread.
class CLpcCmd {
public:
    CLpcCmd(ipcbridge::tag_LPCReplyData& reply, const ipcbridge::tag_LPCCallBackData& call);

    // ---- Routes (the "method" header selects the handler; anything else: the error reply) ----
    void appointment();                  // POST add, POST_GET query, POST_DELETE delete
    void appointmentWithGuid();          // POST modify the appointment of the path GUID
    void appointmentByCondition();       // POST_GET one page
    void basicSetting();                 // POST set, POST_GET get
    void accessPointGroup();             // POST add, POST_GET query, POST_DELETE delete
    void accessPointGroupWithGuid();     // POST modify the group of the path GUID
    void visitorRecord();                // POST_GET query
    void visitorErrorRecord();           // POST_GET the failures of the path GUID's record
    void visitorDownloadFailedRecord();  // POST_GET
    void visitorRight();                 // POST or POST_GET push the rights to the terminals
    void permission();                   // POST queue a permission download
    void templateTest();                 // POST store the test text in the database

    // ---- IPC methods --------------------------------------------------------------------------
    void getPermissionCode();  // "getPermCode"
    // "exportConfigurationFiles": copies the database into <path>/VisitorManagement.S/, holding
    // the connection meanwhile. <path> must be an absolute, normalised, existing folder.
    void exportConfigFile();
    // "importConfigurationFiles": copies <path>/VisitorManagement.S/ into the import folder; a
    // <path> without that folder copies nothing and answers success.
    void importConfigFile();
    // "clientDisconnected": releases the main thread's exit wait and answers with an empty body.
    void exitProcess();

    // The method number of the "method" header (exact, case-sensitive).
    int getMethodType() const;
    // The "url" header, "" when missing.
    std::string getUrl() const;
    // The 32-character segments of the raw url after its first "/"-separated piece, in order.
    std::vector<std::string> getPathGuids() const;
    // Fills the reply: id1, id2, text1 and headers from the call, body = body.
    void reply(const std::string& body);

private:
    // The first path GUID, or "" when there is none.
    std::string firstPathGuid() const;

    const ipcbridge::tag_LPCCallBackData* call;
    ipcbridge::tag_LPCReplyData* replyData;
};

}  // namespace visitorserver
