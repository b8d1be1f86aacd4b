#include "host/ComponentLink.h"

#include "JSONStruct/JsonText.h"
#include "JSONStruct/LPC.h"
#include "JSONStruct/LogExcerpt.h"
#include "courier/IHTTPClient.h"
#include "host/FreeMemory.h"
#include "ipcbridge/IpcBridge.h"
#include "keel/Log.h"

namespace frameworkhost {
namespace {

const char kUrlHeader[] = "url";
const char kMethodHeader[] = "method";
const char kProtocolHeader[] = "protocol";
const char kWebsocketProtocol[] = "websocket";

std::string header(const ipcbridge::LPCHeaders& headers, const char* key)
{
    const auto found = headers.find(key);
    return found == headers.end() ? std::string() : found->second;
}

// The notification's type: the envelope's "type" for a pushed-style notification, else the
// IPC request's "method" ("initFinish").
std::string notificationType(const ipcbridge::tag_LPCNotifyData& notify)
{
    const protocol::JsonPtr root = VS_PARSE_JSON_TEXT(notify.body);
    std::string type;
    if (root) {
        protocol::readTextMember(
            root.get(), header(notify.headers, kProtocolHeader) == kWebsocketProtocol ? "type" : "method", type);
    }
    return type;
}

}  // namespace

CComponentLink::CComponentLink(ipcbridge::CIpcServer& server, CRegistry& registry, CEventJournal& journal,
                               CCourierService& courier, CTestSwitches& switches, CDelayedReplies& delayed)
    : server_(server), registry_(registry), journal_(journal), courier_(courier), switches_(switches), delayed_(delayed)
{
}

void CComponentLink::OnConnect(const ipcbridge::PeerInfo& peer)
{
    if (peer.accepted) {
        registry_.addComponent(peer);
    }
    HostEvent event;
    event.component = peer.component;
    event.kind = EventKind::Connect;
    event.accepted = peer.accepted;
    journal_.add(event);
}

void CComponentLink::OnDisconnect(const ipcbridge::PeerInfo& peer)
{
    registry_.removeComponent(peer.id);
    HostEvent event;
    event.component = peer.component;
    event.kind = EventKind::Disconnect;
    if (!peer.lost.empty()) {
        event.body = "{\"lost\": \"" + peer.lost + "\"}";  // a fixed text of the link
    }
    journal_.add(event);
    if (!peer.lost.empty() && onLinkLost_) {
        onLinkLost_(peer);
    }
}

bool CComponentLink::closeLink(ipcbridge::ConnectionId connection)
{
    return server_.Disconnect(connection);
}

void CComponentLink::OnCall(const ipcbridge::PeerInfo& peer, const ipcbridge::tag_LPCCallBackData& call)
{
    GiveBackWhenDone giveBack;  // after a large answer (a log search or backup), once it is freed
    HostEvent event;
    event.component = peer.component;
    event.kind = EventKind::Request;
    event.url = header(call.headers, kUrlHeader);
    event.method = header(call.headers, kMethodHeader);
    const uint64_t requestSeq = journal_.add(event, call.body);

    ipcbridge::tag_LPCReplyData reply;
    reply.id1 = call.id1;
    reply.id2 = call.id2;
    reply.text1 = "0";
    reply.headers["Content-Type"] = courier::kJsonContentType;
    CourierAnswer courierAnswer = courier_.answer(peer, event.url, call.body);
    reply.body = std::move(courierAnswer.body);
    giveBack.bytes = reply.body.size();
    if (!call.needReply) {
        return;
    }
    // A simulated device's answer is journaled as it goes out, beside the request it answers.
    std::function<void()> journalAnswer;
    if (!courierAnswer.device.empty()) {
        HostEvent answered;
        answered.component = peer.component;
        answered.kind = EventKind::Answer;
        answered.url = event.url;
        answered.device = courierAnswer.device;
        answered.request = requestSeq;
        journalAnswer = [this, answered, body = reply.body] { journal_.add(answered, body); };
    }
    if (courierAnswer.unanswered) {
        return;  // a silent device
    }
    const TypedRequestSwitch answer = switches_.forUrl(event.url);
    switch (answer.mode) {
    case AnswerMode::Normal:
        if (courierAnswer.delayMs > 0) {
            // a simulated device's response time
            delayed_.schedule(peer.id, reply, courierAnswer.delayMs, std::move(journalAnswer));
            break;
        }
        if (journalAnswer) {
            journalAnswer();
        }
        if (!server_.Reply(peer.id, reply)) {
            LOG_WARN("The answer to [%s] did not reach [%s]. LastError: [%d].", protocol::logExcerpt(event.url).c_str(),
                     peer.component.c_str(), ipcbridge::GetLPCLastError());
        }
        break;
    case AnswerMode::Late:
        LOG_INFO("The answer to [%s] is held back for %d ms (test switch).", protocol::logExcerpt(event.url).c_str(),
                 answer.delayMs);
        delayed_.schedule(peer.id, reply, answer.delayMs, std::move(journalAnswer));
        break;
    case AnswerMode::Never:
        LOG_INFO("[%s] is left unanswered (test switch).", protocol::logExcerpt(event.url).c_str());
        break;
    }
}

void CComponentLink::OnNotify(const ipcbridge::PeerInfo& peer, const ipcbridge::tag_LPCNotifyData& notify)
{
    const std::string type = notificationType(notify);
    journal_.addNotification(peer.component, type, notify.body);
    if (type == kOperationLogMethod) {
        courier_.recordOperationLog(notify.body);
    }
}

void CComponentLink::OnReply(const ipcbridge::PeerInfo& peer, const ipcbridge::tag_LPCReplyData& reply)
{
    // A reply that no call waits for any more (it came after its time-out).
    HostEvent event;
    event.component = peer.component;
    event.kind = EventKind::Reply;
    event.url = header(reply.headers, kUrlHeader);
    journal_.add(event, reply.body);
}

CallResult CComponentLink::request(const RouteTarget& target, ipcbridge::tag_LPCCallBackData& call,
                                   const std::string& url, const std::string& method, int timeoutMs)
{
    call.text1 = "0";
    ipcbridge::tag_LPCReplyData reply;
    CallResult result;
    if (!server_.Request(target.connection, call, reply, timeoutMs)) {
        const int error = ipcbridge::GetLPCLastError();
        result.status = error == ipcbridge::kLpcTimeout ? CallResult::NoReply : CallResult::LinkEnded;
        LOG_WARN("No answer from [%s] to [%s]. LastError: [%d].", target.component.c_str(),
                 protocol::logExcerpt(url.empty() ? method : url).c_str(), error);
        return result;
    }
    HostEvent event;
    event.component = target.component;
    event.kind = EventKind::Reply;
    event.url = url;
    event.method = method;
    journal_.add(event, reply.body);
    result.status = CallResult::Answered;
    result.headers = std::move(reply.headers);
    result.body = std::move(reply.body);
    return result;
}

CallResult CComponentLink::httpCall(const RouteTarget& target, const std::string& url, const std::string& method,
                                    std::string body, int timeoutMs)
{
    ipcbridge::tag_LPCCallBackData call;
    call.headers[kUrlHeader] = url;
    call.headers[kMethodHeader] = method;
    call.body = std::move(body);
    return request(target, call, url, method, timeoutMs);
}

CallResult CComponentLink::methodCall(const RouteTarget& target, const std::string& method, std::string request,
                                      int timeoutMs)
{
    ipcbridge::tag_LPCCallBackData call;
    call.body = std::move(request);
    return this->request(target, call, std::string(), method, timeoutMs);
}

bool CComponentLink::pushNotification(const RouteTarget& target, const std::string& envelope)
{
    ipcbridge::tag_LPCCallBackData call;
    call.text1 = "0";
    call.headers[kProtocolHeader] = kWebsocketProtocol;
    call.body = envelope;
    if (!server_.Call(target.connection, call)) {
        LOG_WARN("The notification did not reach [%s]. LastError: [%d].", target.component.c_str(),
                 ipcbridge::GetLPCLastError());
        return false;
    }
    return true;
}

void CComponentLink::disconnectAll()
{
    for (const ipcbridge::PeerInfo& peer : server_.Peers()) {
        ipcbridge::tag_LPCCallBackData call;
        call.text1 = "0";
        protocol::LPCRequestData request;
        request.method = "clientDisconnected";
        call.body = request.ToJson();
        if (server_.Call(peer.id, call)) {
            LOG_INFO("Component [%s] was told \"clientDisconnected\".", peer.component.c_str());
        } else {
            LOG_WARN("Component [%s] could not be told \"clientDisconnected\". LastError: [%d].",
                     peer.component.c_str(), ipcbridge::GetLPCLastError());
        }
    }
}

}  // namespace frameworkhost
