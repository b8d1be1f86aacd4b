#include "logical/Communication/LPCTask.h"

#include "JSONStruct/JsonText.h"
#include "JSONStruct/WebSocket.h"
#include "keel/Singleton.h"
#include "logical/Communication/SignalTransmit.h"
#include "tessera/NotifyCenterManager.h"

namespace Log {
namespace {

const char kTaskWebsocketProtocol[] = "websocket";
const char kTaskUpdateUserInfo[] = "LogUpdateUserInfo";

}  // namespace

CLPCTask::CLPCTask(const std::string& url, const std::string& method, const ipcbridge::tag_LPCCallBackData& data,
                   void* user)
    : comm_method::CNetTask(url, method), m_url(url), m_method(method), m_data(data), m_user(user)
{
}

void CLPCTask::Exec()
{
    const auto found = m_data.headers.find("protocol");
    const std::string protocolName = found != m_data.headers.end() ? found->second : std::string();
    if (protocolName == kTaskWebsocketProtocol) {
        protocol::WebSocketNotifyData notify;
        if (notify.Parse(m_data.body)) {
            Keel::CSingleton<tessera::CNotifyCenterManager>::Instance().addNotify(notify.data);
            if (notify.type == kTaskUpdateUserInfo) {
                emit CSignalTransmit::Instance().signalUpdatUserListInfo();
            }
        }
        return;
    }
    if (protocolName.empty()) {
        relayCommand();
    }
}

void CLPCTask::relayCommand()
{
    const protocol::JsonPtr body = VS_PARSE_JSON_TEXT(m_data.body);
    if (!body || !cJSON_IsObject(body.get())) {
        return;
    }
    const cJSON* methodNode = cJSON_GetObjectItem(body.get(), "method");
    if (!cJSON_IsString(methodNode)) {
        return;
    }
    const std::string method = methodNode->valuestring;
    CSignalTransmit& relay = CSignalTransmit::Instance();
    if (method == "getWndHandle") {
        emit relay.SignalGetWnd(m_data);
    } else if (method == "showWnd") {
        emit relay.signalShowWnd(m_data);
    } else if (method == "clientDisconnected" || method == "componentUninit") {
        emit relay.signalClientDisconnected();
    } else if (method == "switchUserUpdateFrame") {
        emit relay.signalSwitchUserUpdateFrame(m_data);
    } else if (method == "calendartype") {
        emit relay.signalCalendarTypeChanged(m_data);
    }
}

}  // namespace Log
