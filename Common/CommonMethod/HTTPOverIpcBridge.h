#pragma once

#include <cstdint>
#include <functional>

#include "courier/IHTTPClient.h"
#include "ipcbridge/LPCData.h"

namespace comm_method {

// The HTTP client of the communication layer: sends each request to the framework as an IPC
// request over the component's link (ipcbridge::SendEx), repeats a busy link, and judges the
// result code of a JSON reply. Holds no state of its own: one instance serves every thread.
class CHTTPOverIpcBridge : public courier::IHTTPClient {
public:
    // The IPC calls the client makes; ipcbridge::SendEx and ipcbridge::GetLPCLastError unless
    // others are given.
    typedef std::function<bool(ipcbridge::tag_LPCResponseData&, const ipcbridge::tag_LPCRequestData&,
                               uint64_t&, int)>
        SendFunction;
    typedef std::function<int()> LastErrorFunction;

    CHTTPOverIpcBridge();
    CHTTPOverIpcBridge(SendFunction send, LastErrorFunction lastError);
    ~CHTTPOverIpcBridge() override;

    // Sends params with the headers "url", "method", "protocol" = "http" and "timeout", then
    // params.commonHeaders, then params.headers (each replacing a header of the same key), and
    // waits at most params.timeout ms. A busy link (1015) is tried again at once when retry is
    // set, three attempts in all. 1015 is also what a request the framework did not answer in
    // time gives, so a request that must not reach its device twice is sent with retry false
    // (courier/CourierRoutes.h: every device route). On an answer, rsp gets its body and its "Content-Type",
    // "Range" and "Content-Range" headers. False, with Keel::Error's last error:
    // (67, IPC error) when no answer came; (1, 7) when a non-empty reply of content type
    // courier::kJsonContentType does not parse; courier::kUnexplainedFailure when its "code" is
    // not a text of two numbers joined by "-"; the reply's code when its second number is not 0.
    // A JSON reply without "code" is a success.
    bool request(courier::RspInfos& rsp, const courier::RequestParams& params, bool retry) override;

private:
    SendFunction send_;
    LastErrorFunction lastError_;
};

}  // namespace comm_method
