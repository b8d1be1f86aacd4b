#include "host/InProcessFramework.h"

#include <chrono>
#include <thread>

#include "JSONStruct/ErrorCodeText.h"
#include "JSONStruct/JsonText.h"

namespace frameworkhost {
namespace {

const Keel::Error::ErrorCode kFrameworkTimeOut(67, 1015);  // the framework's wait for a device ran out

}  // namespace

void CInProcessFramework::onRequest(std::function<void(const CarriedRequest&)> hook)
{
    std::lock_guard<std::mutex> lock(mutex_);
    hook_ = std::move(hook);
}

std::vector<CarriedRequest> CInProcessFramework::carried() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return carried_;
}

bool CInProcessFramework::request(courier::RspInfos& rsp, const courier::RequestParams& params, bool retry)
{
    const CarriedRequest entry{params.url, params.body, retry};
    std::function<void(const CarriedRequest&)> hook;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        carried_.push_back(entry);
        hook = hook_;
    }
    if (hook) {
        hook(entry);
    }
    const CourierAnswer answer = service_.answer(ipcbridge::PeerInfo(), params.url, params.body);
    if (answer.unanswered) {
        // A silent device: what the framework answers once its wait is over, without the wait.
        Keel::Error::SetLastError(kFrameworkTimeOut);
        return false;
    }
    if (answer.delayMs > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(answer.delayMs));  // the device's response time
    }
    rsp.headers["Content-Type"] = courier::kJsonContentType;
    rsp.body = answer.body;
    // A failing code fails the request, as the IPC client does, with the body still given.
    const protocol::JsonPtr root = VS_PARSE_JSON_TEXT(answer.body);
    std::string code;
    protocol::readTextMember(root.get(), "code", code);
    const Keel::Error::ErrorCode parsed = protocol::Str2ErrorCode(code);
    if (parsed.second != 0) {
        Keel::Error::SetLastError(parsed);
        return false;
    }
    return true;
}

}  // namespace frameworkhost
