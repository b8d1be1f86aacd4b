#include "host/HostRecords.h"

#include "JSONStruct/JsonText.h"

namespace frameworkhost {

std::string viewText(const cJSON* json)
{
    return protocol::validUtf8(protocol::printJson(json));
}

std::string viewJson(const protocol::IJSONStruct& record)
{
    return viewText(protocol::JsonPtr(record.ToJson()).get());
}

std::string viewListJson(const std::vector<const protocol::IJSONStruct*>& records)
{
    protocol::JsonPtr array(cJSON_CreateArray());
    for (const protocol::IJSONStruct* record : records) {
        if (cJSON* item = record->ToJson()) {
            cJSON_AddItemToArray(array.get(), item);
        }
    }
    return viewText(array.get());
}

}  // namespace frameworkhost
