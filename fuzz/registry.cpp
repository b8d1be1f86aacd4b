// Every record of the registry fed any JSON: the first two bytes choose the record, the rest is
// its JSON. What it writes reads back into a new record of the same name that writes the same.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <cJSON.h>

#include "FuzzKit.h"
#include "JSONStruct/JSONStructFactory.h"
#include "JSONStruct/JsonText.h"

namespace {

using protocol::JSONStructFactory;
using protocol::JSONStructKind;

const JSONStructFactory& registry()
{
    return Keel::CSingleton<JSONStructFactory>::Instance();
}

// A new record of the registered (name, kind), as the interface that kind hands out.
std::unique_ptr<protocol::IJSONStruct, void (*)(protocol::IJSONStruct*)> make(
    const std::pair<std::string, JSONStructKind>& entry)
{
    if (entry.second == JSONStructKind::Notify) {
        protocol::IWebsocketData* record = registry().create<protocol::IWebsocketData>(entry.first, entry.second).release();
        return {record, [](protocol::IJSONStruct* r) { delete static_cast<protocol::IWebsocketData*>(r); }};
    }
    protocol::ILPCData* record = registry().create<protocol::ILPCData>(entry.first, entry.second).release();
    return {record, [](protocol::IJSONStruct* r) { delete static_cast<protocol::ILPCData*>(r); }};
}

std::string written(const protocol::IJSONStruct& record)
{
    const protocol::JsonPtr json(record.ToJson());
    return json ? protocol::printJson(json.get()) : std::string();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::vector<std::pair<std::string, JSONStructKind>> entries = registry().entries();
    if (size < 2 || entries.empty()) {
        return 0;
    }
    const auto& entry = entries[((size_t(data[0]) << 8) | data[1]) % entries.size()];
    const protocol::JsonPtr input(cJSON_ParseWithLength(reinterpret_cast<const char*>(data + 2), size - 2));
    if (!input) {
        return 0;
    }
    auto record = make(entry);
    fuzzkit::require(record != nullptr, "a registered name makes no record", entry.first);
    record->Parse(input.get());
    const std::string first = written(*record);
    const protocol::JsonPtr firstJson(cJSON_Parse(first.c_str()));
    fuzzkit::require(firstJson != nullptr, "a record writes a text that is not JSON", entry.first + "\n" + first);
    auto again = make(entry);
    again->Parse(firstJson.get());
    fuzzkit::require(written(*again) == first, "a record changes when read back", entry.first + "\n" + first);
    return 0;
}
