// A small component for the host's end-to-end tests. Its component name is the file name it was
// started under (the tests start it through links of other names), and it:
// - connects to "ServerFramework" with the identity token of that name (VS_IPC_TOKEN),
// - registers "/Orbit/v1/<name>/item", ".../item/<guid>" and ".../silent", the methods "echo"
//   and "clientDisconnected" and one permission item, subscribes to "deviceLogin" and
//   "<name>Ping", then sends "initFinish";
// - answers every HTTP-style call with {"code": "0-0", "msg": "success", "data": {"component",
//   "url", "method", "body", "componentArgs"}}, except paths with "/silent" (no answer, only a
//   notification "silentReceived" {"url"} that shows the call arrived), paths ending in "/size"
//   (answered {"code": "0-0", "msg": "success", "data": {"bytes": <the body's size>}}) and
//   paths ending in "/die" (the process ends at once with status 3); a path ending in "/flood"
//   first sends as many notifications "flood" {"text": <16000 bytes>} as its body's first number
//   says (of as many bytes as a second number says, when there is one);
// - answers the IPC method "echo" with {"errorCode": "0-0", "method": "echo", "data": <data>};
// - acknowledges each pushed notification with a notification "pushReceived" {"type"};
// - on "clientDisconnected" writes "<VS_HOST_TEST_MARKERS>/<name>.disconnected" and ends with
//   status 0, unless its name holds "Stubborn" (then it carries on until it is signalled);
// - ends with status 4 when the host that started it is gone, so a failed test leaves nothing.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <string>

#include "CommonMethod/HTTPOverIpcBridge.h"
#include "JSONStruct/JsonText.h"
#include "JSONStruct/RegistrationRecords.h"
#include "courier/ComponentRegisterComm.h"
#include "courier/Courier.h"
#include "courier/MessagesComm.h"
#include "courier/PermissionRegisterComm.h"
#include "ipcbridge/IpcBridge.h"
#include "ipcbridge/IpcSettings.h"
#include "keel/GuidUtil.h"

namespace {

// The text of each notification a "/flood" call sends, and the most it sends: as much as the
// journal keeps of a body.
constexpr size_t kFloodBytes = 16000;

std::string g_name;
std::string g_componentArgs;
std::mutex g_exitMutex;
std::condition_variable g_exitSignal;
bool g_exit = false;

std::string header(const ipcbridge::LPCHeaders& headers, const char* key)
{
    const auto found = headers.find(key);
    return found == headers.end() ? std::string() : found->second;
}

void reply(const ipcbridge::tag_LPCCallBackData& call, const std::string& body)
{
    ipcbridge::tag_LPCReplyData answer;
    answer.id1 = call.id1;
    answer.id2 = call.id2;
    answer.text1 = call.text1;
    answer.headers["Content-Type"] = "application/json";
    answer.body = body;
    ipcbridge::Reply(answer);
}

// Sends the host a notification of `type` whose data holds the one text member key: value.
void notifyHost(const char* type, const char* key, const std::string& value)
{
    protocol::JsonPtr envelope(cJSON_CreateObject());
    cJSON_AddStringToObject(envelope.get(), "guid", Keel::GuidUtil::CreateGuid().c_str());
    cJSON_AddStringToObject(envelope.get(), "type", type);
    cJSON_AddStringToObject(cJSON_AddObjectToObject(envelope.get(), "data"), key, value.c_str());
    ipcbridge::tag_LPCNotifyData notify;
    notify.text1 = "0";
    notify.headers["protocol"] = "websocket";
    notify.body = protocol::printJson(envelope.get());
    ipcbridge::Notify(notify);
}

void answerHttp(const ipcbridge::tag_LPCCallBackData& call, const std::string& url)
{
    if (url.find("/silent") != std::string::npos) {
        notifyHost("silentReceived", "url", url);
        return;
    }
    if (url.size() >= 4 && url.compare(url.size() - 4, 4, "/die") == 0) {
        ::_exit(3);
    }
    if (url.size() >= 6 && url.compare(url.size() - 6, 6, "/flood") == 0) {
        char* rest = nullptr;
        const unsigned long count = std::strtoul(call.body.c_str(), &rest, 10);
        const unsigned long bytes = std::strtoul(rest, nullptr, 10);
        const std::string text(bytes > 0 ? std::min<unsigned long>(bytes, kFloodBytes) : kFloodBytes, 'f');
        for (unsigned long i = 0; i < count; ++i) {
            notifyHost("flood", "text", text);
        }
    }
    protocol::JsonPtr root(cJSON_CreateObject());
    cJSON_AddStringToObject(root.get(), "code", "0-0");
    cJSON_AddStringToObject(root.get(), "msg", "success");
    cJSON* data = cJSON_AddObjectToObject(root.get(), "data");
    if (url.size() >= 5 && url.compare(url.size() - 5, 5, "/size") == 0) {
        cJSON_AddNumberToObject(data, "bytes", static_cast<double>(call.body.size()));
        reply(call, protocol::printJson(root.get()));
        return;
    }
    cJSON_AddStringToObject(data, "component", g_name.c_str());
    cJSON_AddStringToObject(data, "url", url.c_str());
    cJSON_AddStringToObject(data, "method", header(call.headers, "method").c_str());
    cJSON_AddStringToObject(data, "body", call.body.c_str());
    cJSON_AddStringToObject(data, "componentArgs", g_componentArgs.c_str());
    reply(call, protocol::printJson(root.get()));
}

void acknowledgePush(const ipcbridge::tag_LPCCallBackData& call)
{
    const protocol::JsonPtr pushed(cJSON_Parse(call.body.c_str()));
    std::string type;
    if (pushed) {
        protocol::readTextMember(pushed.get(), "type", type);
    }
    notifyHost("pushReceived", "type", type);
}

void answerMethod(const ipcbridge::tag_LPCCallBackData& call)
{
    const protocol::JsonPtr request(cJSON_Parse(call.body.c_str()));
    std::string method;
    if (request) {
        protocol::readTextMember(request.get(), "method", method);
    }
    if (method == "echo" && call.needReply) {
        protocol::JsonPtr answer(cJSON_CreateObject());
        cJSON_AddStringToObject(answer.get(), "errorCode", "0-0");
        cJSON_AddStringToObject(answer.get(), "method", "echo");
        const cJSON* data = cJSON_GetObjectItemCaseSensitive(request.get(), "data");
        if (data != nullptr) {
            cJSON_AddItemToObject(answer.get(), "data", cJSON_Duplicate(data, 1));
        }
        reply(call, protocol::printJson(answer.get()));
    } else if (method == "clientDisconnected" && g_name.find("Stubborn") == std::string::npos) {
        if (const char* markers = ::getenv("VS_HOST_TEST_MARKERS")) {
            std::ofstream(std::string(markers) + "/" + g_name + ".disconnected") << "clientDisconnected\n";
        }
        std::lock_guard<std::mutex> lock(g_exitMutex);
        g_exit = true;
        g_exitSignal.notify_all();
    }
}

bool invokeCallBack(const ipcbridge::tag_LPCCallBackData& call, void*)
{
    const std::string url = header(call.headers, "url");
    if (!url.empty()) {
        answerHttp(call, url);
    } else if (header(call.headers, "protocol") == "websocket") {
        acknowledgePush(call);
    } else {
        answerMethod(call);
    }
    return true;
}

bool registerWithFramework()
{
    protocol::ComponentRegisterInfo info;
    const std::string base = "/Orbit/v1/" + g_name;
    info.supportUrlList = {base + "/item", base + "/item/<guid>", base + "/silent"};
    info.supportMethodList = {"echo", "clientDisconnected"};
    protocol::PermissionItemInfos permissions;
    protocol::PermissionItem item;
    item.permissionCode = "945292288";
    item.describe = g_name + " test item";
    permissions.permissionItemList.push_back(item);
    protocol::Subscribe subscribe;
    subscribe.typeList = {"deviceLogin", g_name + "Ping"};
    return courier::CComponentRegisterComm::request(info) && courier::CPermissionRegisterComm::request(permissions) &&
           courier::CMessagesComm::request(subscribe);
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string program = argv[0];
    g_name = program.substr(program.rfind('/') + 1);
    g_componentArgs = argc > 3 ? argv[3] : "";
    if (!ipcbridge::Init(g_name + "_" + ipcbridge::IdentityToken(g_name), true) ||
        !ipcbridge::ConnectToServer("ServerFramework") || !ipcbridge::SetInvokeCallBack(invokeCallBack, nullptr)) {
        return 2;
    }
    courier::CourierInitParams params;
    params.httpClient = new comm_method::CHTTPOverIpcBridge();
    if (!courier::CourierInit(params) || !registerWithFramework()) {
        return 2;
    }
    ipcbridge::tag_LPCNotifyData initFinish;
    initFinish.text1 = "0";
    initFinish.body = "{\n\t\"method\":\t\"initFinish\"\n}";
    ipcbridge::Notify(initFinish);

    const pid_t host = ::getppid();
    {
        std::unique_lock<std::mutex> lock(g_exitMutex);
        while (!g_exitSignal.wait_for(lock, std::chrono::milliseconds(100), [] { return g_exit; })) {
            if (::getppid() != host) {
                ::_exit(4);
            }
        }
    }
    courier::CourierUnInit();
    ipcbridge::SetInvokeCallBack(nullptr, nullptr);
    ipcbridge::DisconnectToServer();
    ipcbridge::Uninit();
    return 0;
}
