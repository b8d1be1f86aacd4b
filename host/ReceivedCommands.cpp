#include "host/ReceivedCommands.h"

#include "JSONStruct/JsonText.h"

namespace frameworkhost {

void CReceivedCommands::record(const std::string& guid, const std::string& route, int32_t command,
                               const std::string& request)
{
    std::lock_guard<std::mutex> lock(mutex_);
    std::deque<ReceivedCommand>& received = devices_[guid];
    received.push_back({++seq_, route, command, request});
    if (received.size() > kMaxPerDevice) {
        received.pop_front();
    }
}

std::vector<ReceivedCommand> CReceivedCommands::of(const std::string& guid)
{
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = devices_.find(guid);
    if (found == devices_.end()) {
        return {};
    }
    return {found->second.begin(), found->second.end()};
}

std::string receivedJson(const std::vector<ReceivedCommand>& commands)
{
    // Each request is the JSON text the host printed when it came, and goes into the list as it
    // stands: reading a terminal's answer of a thousand visitors (over half a megabyte) and
    // printing it again cost more than everything else of a look at the list.
    std::string text = "[";
    for (const ReceivedCommand& received : commands) {
        protocol::JsonPtr item(cJSON_CreateObject());
        cJSON_AddNumberToObject(item.get(), "seq", static_cast<double>(received.seq));
        cJSON_AddStringToObject(item.get(), "route", received.route.c_str());
        cJSON_AddNumberToObject(item.get(), "command", received.command);
        char* fields = cJSON_PrintUnformatted(item.get());
        if (fields == nullptr) {
            continue;
        }
        std::string element(fields);
        cJSON_free(fields);
        element.pop_back();  // the closing brace, which follows the request
        text += text.size() > 1 ? "," : "";
        text += element;
        text += ",\"request\":";
        text += received.request.empty() ? "null" : received.request;
        text += "}";
    }
    return text + "]";
}

}  // namespace frameworkhost
