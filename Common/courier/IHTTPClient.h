#pragma once

#include <map>
#include <string>

#include "keel/Error.h"

// The HTTP-style transport of the communication layer: the layer builds one RequestParams per
// typed request and hands it to the IHTTPClient it was given at CourierInit.
namespace courier {

typedef std::map<std::string, std::string> HttpHeaders;

// The content type of a JSON reply whose result code the client judges, exactly as written
// (UTF-8 between two double quotes).
constexpr const char kJsonContentType[] = "application/json; charset=\"UTF-8\"";

// The code of a failure that came without a usable reason (a client that failed and left a
// success code behind, a reply whose code cannot be read): a failed request never reports a code
// whose second number is 0.
const Keel::Error::ErrorCode kUnexplainedFailure(67, 1000);

// One HTTP-style request.
struct RequestParams {
    std::string url;            // the path of the framework's service
    int method = 0;             // HttpMethod (CourierRoutes.h), sent as decimal text
    HttpHeaders headers;        // the request's own headers; win over commonHeaders and the fixed ones
    HttpHeaders commonHeaders;  // headers shared by requests; win over the fixed ones
    std::string body;
    int timeout = 0;            // milliseconds: the longest wait for the reply
};

// The reply: the headers the client passes on ("Content-Type", "Range", "Content-Range") and
// the body.
struct RspInfos {
    HttpHeaders headers;
    std::string body;
};

// The transport the component hands to CourierInit. One instance serves every thread at once.
class IHTTPClient {
public:
    virtual ~IHTTPClient() = default;

    // Sends params and fills rsp with the reply. retry: a transient failure of the link may be
    // tried again. True when the request reached the framework and a JSON reply carries a
    // success code; on false Keel::Error::GetLastError tells why.
    virtual bool request(RspInfos& rsp, const RequestParams& params, bool retry) = 0;
};

}  // namespace courier
