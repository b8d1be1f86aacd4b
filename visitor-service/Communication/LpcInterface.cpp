#include "Communication/LpcInterface.h"

#include "JSONStruct/HTTP.h"
#include "JSONStruct/WebSocket.h"
#include "ipcbridge/IpcBridge.h"
#include "keel/GuidUtil.h"

namespace visitorserver {

bool lpcReply(const ipcbridge::tag_LPCReplyData& reply) {
    if (ipcbridge::Reply(reply)) {
        return true;
    }
    LOG_ERROR("Failed to ipchub::Reply. LastError: [%d].", ipcbridge::GetLPCLastError());
    return false;
}

bool lpcNotify(const ipcbridge::tag_LPCNotifyData& notify) {
    if (ipcbridge::Notify(notify)) {
        return true;
    }
    LOG_ERROR("Failed to ipchub::Notify. LastError: [%d].", ipcbridge::GetLPCLastError());
    return false;
}

namespace detail {

ipcbridge::tag_LPCNotifyData makeWebsocketNotify(const std::shared_ptr<protocol::IWebsocketData>& payload) {
    protocol::WebSocketNotifyData envelope(payload);
    envelope.guid = Keel::GuidUtil::CreateGuid();
    envelope.type = payload->name() != nullptr ? payload->name() : "";
    ipcbridge::tag_LPCNotifyData notify;
    notify.text1 = "0";
    notify.headers["protocol"] = "websocket";
    notify.body = envelope.ToJson();
    return notify;
}

}  // namespace detail

std::string makeReturnString(const Keel::Error::ErrorCode& code, const std::string& msg) {
    protocol::ReturnData reply;
    reply.code = code;
    reply.msg = msg;
    return reply.ToJson();
}

}  // namespace visitorserver
