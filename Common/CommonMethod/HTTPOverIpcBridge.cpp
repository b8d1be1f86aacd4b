#include "CommonMethod/HTTPOverIpcBridge.h"

#include <utility>

#include "JSONStruct/HTTP.h"
#include "JSONStruct/LogExcerpt.h"
#include "JSONStruct/StringConvert.h"
#include "ipcbridge/IpcBridge.h"
#include "keel/Error.h"
#include "keel/Log.h"

namespace comm_method {
namespace {

// The one transient failure of the link worth trying again, and the attempts in all.
constexpr int kBusyLink = 1015;
constexpr int kMaxAttempts = 3;

// The error module of a failed IPC send, and the code of a JSON reply that does not parse.
constexpr int32_t kIpcErrorModule = 67;
constexpr int32_t kJsonErrorModule = 1;
constexpr int32_t kJsonParseFailed = 7;

// The reply headers passed on to the communication layer.
constexpr const char* kPassedHeaders[] = {"Content-Type", "Range", "Content-Range"};

ipcbridge::tag_LPCRequestData makeIpcRequest(const courier::RequestParams& params) {
    ipcbridge::tag_LPCRequestData request;
    request.text1 = "0";
    request.headers["url"] = params.url;
    request.headers["method"] = visitorserver::intToString(params.method);
    request.headers["protocol"] = "http";
    request.headers["timeout"] = visitorserver::intToString(params.timeout);
    for (const auto& header : params.commonHeaders) {
        request.headers[header.first] = header.second;
    }
    for (const auto& header : params.headers) {
        request.headers[header.first] = header.second;
    }
    request.body = params.body;
    return request;
}

}  // namespace

CHTTPOverIpcBridge::CHTTPOverIpcBridge() : CHTTPOverIpcBridge(ipcbridge::SendEx, ipcbridge::GetLPCLastError) {}

CHTTPOverIpcBridge::CHTTPOverIpcBridge(SendFunction send, LastErrorFunction lastError)
    : send_(std::move(send)), lastError_(std::move(lastError)) {}

CHTTPOverIpcBridge::~CHTTPOverIpcBridge() = default;

bool CHTTPOverIpcBridge::request(courier::RspInfos& rsp, const courier::RequestParams& params, bool retry) {
    const char* url = params.url.c_str();
    const ipcbridge::tag_LPCRequestData request = makeIpcRequest(params);
    ipcbridge::tag_LPCResponseData response;

    for (int attempt = 1;; ++attempt) {
        uint64_t value = ~uint64_t{0};
        if (send_(response, request, value, params.timeout)) {
            break;
        }
        const int error = lastError_();
        if (error == kBusyLink) {
            LOG_WARN("Failed to request [url-%s]. ipcbridge::SendEx failed. [error-%d].[Retry-%d].", url,
                     error, attempt);
            if (retry && attempt + 1 <= kMaxAttempts) {
                continue;
            }
        }
        Keel::Error::SetLastError(kIpcErrorModule, error);
        LOG_ERROR("Failed to request [url-%s]. ipcbridge::SendEx failed. [error-%d].", url, error);
        return false;
    }

    rsp.body = response.body;
    std::string contentType;
    for (const char* key : kPassedHeaders) {
        const auto header = response.headers.find(key);
        if (header != response.headers.end()) {
            rsp.headers[key] = header->second;
        }
    }
    const auto type = response.headers.find("Content-Type");
    if (type != response.headers.end()) {
        contentType = type->second;
    }

    if (rsp.body.empty() || contentType != courier::kJsonContentType) {
        return true;  // not a JSON reply: nothing to judge
    }
    protocol::ReturnData result;
    if (!result.Parse(rsp.body)) {
        Keel::Error::SetLastError(kJsonErrorModule, kJsonParseFailed);
        LOG_WARN("Failed to request [url-%s]. JSON paring failed. [body-%s].", url,
                 protocol::logExcerpt(rsp.body).c_str());
        return false;
    }
    if (!result.codeReadable) {
        Keel::Error::SetLastError(courier::kUnexplainedFailure);
        LOG_WARN("Failed to request [url-%s]. The reply's code is unreadable. [body-%s].", url,
                 protocol::logExcerpt(rsp.body).c_str());
        return false;
    }
    if (result.code.second != 0) {
        Keel::Error::SetLastError(result.code);
        LOG_WARN("Failed to request [url-%s]. [error-%d-%d].", url, result.code.first, result.code.second);
        return false;
    }
    return true;
}

}  // namespace comm_method
