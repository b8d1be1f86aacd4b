#pragma once
// The service's side of the IPC link to the host framework.

#include <memory>
#include <string>
#include <type_traits>

#include "Communication/Replies.h"
#include "JSONStruct/IJSONStruct.h"
#include "JSONStruct/RootedJsonString.h"
#include "ipcbridge/LPCData.h"
#include "keel/Error.h"
#include "keel/Log.h"

namespace visitorserver {

// ---- The link -----------------------------------------------------------------------------------
// Start-up and shut-down run these on the main thread.

// Connects the service to the framework: ipcbridge::Init as "VisitorManagement.S_<identity token>"
// (the token is the setting VS_IPC_TOKEN, see docs/ipc.md; never logged), ConnectToServer
// "ServerFramework", invokeCallBack installed, and the communication layer (courier) started over
// the link with a comm_method::CHTTPOverIpcBridge. False at the first step that failed (logged
// with the IPC library's error number); whatever the steps before it set up stays until lpcUnInit.
bool lpcInit();

// Stops the intake: removes the callback, so that calls arriving from now on are dropped unanswered.
// Returns once a callback in progress has ended. The first stop of shut-down.
void lpcStopIntake();

// Ends the communication layer, removes the callback, disconnects and releases the IPC library.
// Every step runs whatever the one before gave; each failure is logged. Safe after a failed or
// half-done lpcInit. Shut-down runs it after the workers have stopped, since they reply and notify
// over the link.
void lpcUnInit();

// The callback that the IPC library calls for every incoming call, on its delivery thread. Only
// classifies: a call with a "url" header becomes a CHttpTask on the delegate pool, a call whose
// "protocol" header is exactly "websocket" a CNotifyTask, any other call a CLpcTask, both on the
// steal pool. Each task holds its own copy of the call. A refused HTTP task is logged and gets no
// reply. context is not used. Always true.
bool invokeCallBack(const ipcbridge::tag_LPCCallBackData& data, void* context);

// ---- Sending to the framework --------------------------------------------------------------
// Replies and notifications may be sent from any thread at once.

// Hands the reply to the call named by reply.id1 and reply.id2 to the framework; false (logged
// with the IPC library's error number) when it could not be sent. A reply too large for one IPC
// frame (ipcbridge::MaxFrameBytes) is not sent: in its place, at once, the call gets the same
// ids, leading text and headers with the body {"code": "31-9", "msg": "Reply Too Large."}
// (replies::kReplyTooLarge, logged at Error with the size that did not fit); true when that was
// sent.
bool lpcReply(const ipcbridge::tag_LPCReplyData& reply);

// Hands a notification to the framework; false (logged) when it could not be sent.
bool lpcNotify(const ipcbridge::tag_LPCNotifyData& notify);

namespace detail {
// The notification record of payload: text1 "0", header "protocol" = "websocket", and as body
// the envelope {"guid": a new GUID, "type": payload's name, "data": payload}.
ipcbridge::tag_LPCNotifyData makeWebsocketNotify(const std::shared_ptr<protocol::IWebsocketData>& payload);
}  // namespace detail

// Sends data to the framework as a notification of its type (data.name()): true when it was
// handed over. The record is copied; the caller keeps data.
template <class T>
bool TWebsocket(const T& data) {
    static_assert(std::is_base_of<protocol::IWebsocketData, T>::value, "TWebsocket sends notification payloads");
    const std::shared_ptr<protocol::IWebsocketData> copy = std::make_shared<T>(data);
    const char* type = copy->name() != nullptr ? copy->name() : "";
    if (lpcNotify(detail::makeWebsocketNotify(copy))) {
        LOG_INFO("Websocket Notify Success.Type[%s]", type);
        return true;
    }
    LOG_ERROR("Websocket Notify Failed.Type[%s]", type);
    return false;
}

// ---- Texts the service sends -----------------------------------------------------------------

// The formatted text of record as an object with one member, named by record.name(), holding
// the record: {"VisitorEventConfirm": {...}}. "" when the record gives no JSON object.
template <class T>
std::string toJsonString(const T& record) {
    return protocol::ToRootedJsonString(record, record.name());
}

// The error reply of the routes: {"code": answer's code, "msg": its text followed by detail},
// formatted, no "data".
std::string makeReturnString(const Reply& answer, const std::string& detail = std::string());

}  // namespace visitorserver
