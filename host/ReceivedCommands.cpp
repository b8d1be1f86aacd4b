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
    protocol::JsonPtr list(cJSON_CreateArray());
    for (const ReceivedCommand& received : commands) {
        cJSON* item = cJSON_CreateObject();
        cJSON_AddNumberToObject(item, "seq", static_cast<double>(received.seq));
        cJSON_AddStringToObject(item, "route", received.route.c_str());
        cJSON_AddNumberToObject(item, "command", received.command);
        protocol::JsonPtr request(cJSON_Parse(received.request.c_str()));
        cJSON_AddItemToObject(item, "request", request ? request.release() : cJSON_CreateNull());
        cJSON_AddItemToArray(list.get(), item);
    }
    return protocol::printJson(list.get());
}

}  // namespace frameworkhost
