#pragma once

#include <cstddef>
#include <string>

#include "Communication/Cmd/RouteHandlers.h"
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

// The length of a GUID segment of a route's path: "<guid>" in a route pattern, a path GUID of a
// command object.
constexpr size_t kPathGuidLength = 32;

// The command object through which one call is answered: made by CCmdManager's dispatch over the
// call and a fresh reply record, it runs one route or IPC-method operation, which fills the
// reply. It owns neither record nor handlers and lives for one dispatch, on the dispatching thread.
class CLpcCmd {
public:
    // handlers: the objects the route operations call, given by the command manager that makes
    // the command object; without them every route answers the error reply (31-3 "param input
    // error"). pathGuid: the URL segment that stands at the "<guid>" of the route's pattern, as
    // the command manager matched it; "" when the route has none or the URL gave none.
    CLpcCmd(ipcbridge::tag_LPCReplyData& reply, const ipcbridge::tag_LPCCallBackData& call,
            const RouteHandlers* handlers = nullptr, std::string pathGuid = std::string());

    // ---- Routes --------------------------------------------------------------------------------
    // Each answers by its row of the route table (RouteTable.cpp): the "method" header selects the
    // handler the row names; any other method, no handlers, or a route with "<guid>" in its
    // pattern called without a path GUID, answers the error reply.
    void appointment();
    void appointmentWithGuid();
    void appointmentByCondition();
    void basicSetting();
    void accessPointGroup();
    void accessPointGroupWithGuid();
    void visitorRecord();
    void visitorErrorRecord();
    void visitorDownloadFailedRecord();
    void visitorRight();
    void permission();
    void templateTest();  // POST stores the test text in the database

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
    // Fills the reply: id1, id2, text1 and headers from the call, body = body.
    void reply(std::string body);

private:
    // The method number a route goes by: METHOD_NONE without handlers, so that every route then
    // answers the error reply.
    int routeMethod() const;
    // Answers the route whose row in the route table names `operation`.
    void answerRoute(void (CLpcCmd::*operation)());

    const ipcbridge::tag_LPCCallBackData* call;
    ipcbridge::tag_LPCReplyData* replyData;
    const RouteHandlers* handlers;
    const std::string pathGuid;
};

}  // namespace visitorserver
