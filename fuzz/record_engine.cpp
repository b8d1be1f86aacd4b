// The record engine on the largest records: the first byte chooses the record, the rest is its
// JSON. What a record writes reads back into a new record that writes the same text.
#include <string>

#include <cJSON.h>

#include "FuzzKit.h"
#include "JSONStruct/AccessControlRecords.h"
#include "JSONStruct/AcsAbilityRecords.h"
#include "JSONStruct/CardReaderCfgCapabilityRecords.h"
#include "JSONStruct/DeviceListRecords.h"
#include "JSONStruct/JsonText.h"
#include "JSONStruct/VisitorRecordRecords.h"
#include "JSONStruct/VisitorTerminalRecords.h"

namespace {

template <class R>
std::string written(const R& record)
{
    const protocol::JsonPtr json(record.ToJson());
    return json ? protocol::printJson(json.get()) : std::string();
}

template <class R>
void roundTrip(const cJSON* input)
{
    R record;
    record.Parse(input);
    const std::string first = written(record);
    const protocol::JsonPtr firstJson(cJSON_Parse(first.c_str()));
    fuzzkit::require(firstJson != nullptr, "a record writes a text that is not JSON", first);
    R again;
    again.Parse(firstJson.get());
    fuzzkit::require(written(again) == first, "a record changes when read back", first);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) {
        return 0;
    }
    const protocol::JsonPtr input(cJSON_ParseWithLength(reinterpret_cast<const char*>(data + 1), size - 1));
    if (!input) {
        return 0;
    }
    switch (data[0] % 6) {
    case 0: return roundTrip<protocol::AccessControl>(input.get()), 0;
    case 1: return roundTrip<protocol::DeviceResponse>(input.get()), 0;
    case 2: return roundTrip<protocol::CommonAcsAbility>(input.get()), 0;
    case 3: return roundTrip<protocol::CardReaderCfg>(input.get()), 0;
    case 4: return roundTrip<protocol::VisitorRecordResult>(input.get()), 0;
    default: return roundTrip<protocol::VisitorEvent>(input.get()), 0;
    }
}
