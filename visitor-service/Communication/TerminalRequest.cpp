#include "Communication/TerminalRequest.h"

#include "JSONStruct/PassThroughRecords.h"
#include "courier/VisitorDagComm.h"

namespace visitorserver {
namespace terminal {

bool sendCommand(int command, const std::string& inBuffer, const std::string& deviceGuid, std::string& error)
{
    protocol::DagPassThroughReq request;
    request.command = command;
    request.inBuffer = inBuffer;
    protocol::DagPassThroughRspData reply;
    if (courier::VisitorDagComm::dagThroughRequest(request, deviceGuid, reply, kTimeoutMs)) {
        error.clear();
        return true;
    }
    error = reply.dagPassThroughRsp.outBuffer;
    return false;
}

std::string credentialForLog(const std::string& credential)
{
    return credential.empty() ? std::string() : std::string("***");
}

}  // namespace terminal
}  // namespace visitorserver
