#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace ipcbridge {

// Header map of every record: ordered, keys compared exactly ("url", "method", "protocol", ...).
typedef std::map<std::string, std::string> LPCHeaders;

// A call that arrived over the link. Handed to the invoke callback by constant reference; the
// callback copies what it keeps.
struct tag_LPCCallBackData {
    int32_t id1 = -1;        // with id2, names the call; a reply carries both back
    int32_t id2 = -1;
    uint8_t flag = 0;        // passed through as the sender set it
    bool needReply = false;  // the sender waits for a reply carrying id1 and id2
    std::string text1;
    std::string text2;
    LPCHeaders headers;
    std::string body;
};

// The reply to one call, named by the call's id1 and id2.
struct tag_LPCReplyData {
    int32_t id1 = -1;
    int32_t id2 = -1;
    std::string text1;
    LPCHeaders headers;
    std::string body;
};

// A one-way message to the other end; nothing comes back.
struct tag_LPCNotifyData {
    std::string text1;
    LPCHeaders headers;
    std::string body;
};

// A request sent with SendEx and the answer it waits for.
struct tag_LPCRequestData {
    std::string text1;
    LPCHeaders headers;
    std::string body;
};

struct tag_LPCResponseData {
    std::string text1;
    LPCHeaders headers;
    std::string body;
};

typedef tag_LPCCallBackData LPCCallBackData;
typedef tag_LPCReplyData LPCReplyData;
typedef tag_LPCNotifyData LPCNotifyData;
typedef tag_LPCRequestData LPCRequestData;
typedef tag_LPCResponseData LPCResponseData;

}  // namespace ipcbridge
