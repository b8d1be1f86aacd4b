#include "courier/Courier.h"

#include <memory>
#include <mutex>
#include <utility>

#include "JSONStruct/HTTP.h"
#include "JSONStruct/JsonText.h"
#include "JSONStruct/LogExcerpt.h"
#include "JSONStruct/RootedJsonString.h"
#include "courier/internal/TypedRequest.h"
#include "keel/Error.h"
#include "keel/Log.h"

namespace courier {
namespace {

// The installed client. A request holds its own reference for its whole run, so CourierInit
// and CourierUnInit never delete a client that a request on another thread is still using.
class Transport {
public:
    static Transport& Instance() {
        static Transport transport;
        return transport;
    }

    void install(std::shared_ptr<IHTTPClient> client) {
        std::shared_ptr<IHTTPClient> previous;
        {
            std::lock_guard<std::mutex> guard(lock_);
            previous = std::move(client_);
            client_ = std::move(client);
        }
        // previous is released here, outside the lock.
    }

    std::shared_ptr<IHTTPClient> current() const {
        std::lock_guard<std::mutex> guard(lock_);
        return client_;
    }

private:
    mutable std::mutex lock_;
    std::shared_ptr<IHTTPClient> client_;
};

// The error of a request made with no client installed: the IPC link's "not initialised".
constexpr int32_t kNoTransportModule = 67;
constexpr int32_t kNoTransportNumber = 1001;
// A reply envelope that does not parse.
constexpr int32_t kBadReplyModule = 1;
constexpr int32_t kBadReplyNumber = 7;

}  // namespace

bool CourierInit(const CourierInitParams& params) {
    if (params.httpClient == nullptr) {
        LOG_ERROR("Failed to init courier. No HTTP client given.");
        return false;
    }
    Transport::Instance().install(std::shared_ptr<IHTTPClient>(params.httpClient));
    return true;
}

bool CourierUnInit() {
    Transport::Instance().install(nullptr);
    return true;
}

namespace detail {
namespace {

// The request's body by the row's format.
std::string requestBody(const Route& row, const protocol::IInboundData& request, const CallOptions& options) {
    switch (row.body) {
    case BodyFormat::RecordUnderName:
        break;
    case BodyFormat::RecordForDevice: {
        protocol::JsonPtr object(cJSON_CreateObject());
        protocol::JsonPtr record(request.ToJson());
        if (!object || !record ||
            cJSON_AddStringToObject(object.get(), kDeviceGuidKey, options.deviceGuid.c_str()) == nullptr ||
            !cJSON_AddItemToObject(object.get(), request.name(), record.get())) {
            return std::string();
        }
        record.release();  // now owned by object
        return protocol::printJson(object.get());
    }
    }
    return protocol::ToRootedJsonString(request, request.name());
}

// Ends a failed request: the last error, made non-zero when the client left none, also in *code.
bool fail(const Route& row, Keel::Error::ErrorCode* code) {
    if (Keel::Error::GetLastError().second == 0) {
        LOG_WARN("Failed to request [url-%s]. The HTTP client gave no error.", row.path);
        Keel::Error::SetLastError(kUnexplainedFailure);
    }
    if (code != nullptr) {
        *code = Keel::Error::GetLastError();
    }
    return false;
}

}  // namespace

bool sendTypedRequest(RequestKind kind, const protocol::IInboundData& request,
                      protocol::IReturnData* reply, const CallOptions& options,
                      Keel::Error::ErrorCode* code) {
    const Route& row = route(kind);
    const std::shared_ptr<IHTTPClient> client = Transport::Instance().current();
    if (!client) {
        Keel::Error::SetLastError(kNoTransportModule, kNoTransportNumber);
        LOG_ERROR("Failed to request [url-%s]. Courier is not initialised.", row.path);
        return fail(row, code);
    }

    RequestParams params;
    params.url = row.path;
    params.method = row.method;
    params.commonHeaders["Content-Type"] = kJsonContentType;
    params.body = requestBody(row, request, options);
    params.timeout = options.timeoutMs > 0 ? options.timeoutMs : row.timeoutMs;

    // The envelope fills reply in place; it does not own it.
    protocol::ReturnData envelope(std::shared_ptr<protocol::IReturnData>(std::shared_ptr<void>(), reply));
    RspInfos rsp;
    if (!client->request(rsp, params, row.retry)) {
        // The client has set the last error and logged why. A failure code may still come with
        // the device's or the framework's reply data.
        const Keel::Error::ErrorCode error = Keel::Error::GetLastError();
        const bool unreadable = error == Keel::Error::ErrorCode(kBadReplyModule, kBadReplyNumber);
        if (reply != nullptr && !rsp.body.empty() && !unreadable) {
            if (envelope.Parse(rsp.body) && options.message != nullptr) {
                *options.message = envelope.msg;
            }
            Keel::Error::SetLastError(error);
        }
        return fail(row, code);
    }
    if (reply == nullptr) {
        if (code != nullptr) {
            *code = Keel::Error::ErrorCode();
        }
        return true;
    }

    if (!envelope.Parse(rsp.body)) {
        Keel::Error::SetLastError(kBadReplyModule, kBadReplyNumber);
        LOG_WARN("Failed to read the reply of [url-%s]. [body-%s].", row.path,
                 protocol::logExcerpt(rsp.body).c_str());
        return fail(row, code);
    }
    if (!envelope.codeReadable) {
        Keel::Error::SetLastError(kUnexplainedFailure);
        LOG_WARN("Failed to read the reply of [url-%s]. [body-%s].", row.path,
                 protocol::logExcerpt(rsp.body).c_str());
        return fail(row, code);
    }
    if (envelope.code.second != 0) {
        if (options.message != nullptr) {
            *options.message = envelope.msg;
        }
        Keel::Error::SetLastError(envelope.code);
        LOG_WARN("Failed to request [url-%s]. [error-%d-%d].", row.path, envelope.code.first,
                 envelope.code.second);
        return fail(row, code);
    }
    if (code != nullptr) {
        *code = envelope.code;
    }
    return true;
}

}  // namespace detail
}  // namespace courier
