#include "host/HostRecords.h"

#include "JSONStruct/JsonRecordEngine.h"
#include "JSONStruct/JsonText.h"

namespace frameworkhost {

VS_JSON_RECORD_DEFINE(EventView);
VS_JSON_RECORD_DEFINE(NotificationView);
VS_JSON_RECORD_DEFINE(PermissionView);
VS_JSON_RECORD_DEFINE(RegistrationView);
VS_JSON_RECORD_DEFINE(SwitchView);
VS_JSON_RECORD_DEFINE(DeliveryView);
VS_JSON_RECORD_DEFINE(DeviceScriptView);
VS_JSON_RECORD_DEFINE(ErrorView);
VS_JSON_RECORD_DEFINE(DevicePersonView);
VS_JSON_RECORD_DEFINE(DeviceCardView);
VS_JSON_RECORD_DEFINE(DeviceFaceView);
VS_JSON_RECORD_DEFINE(DeviceContentsView);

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
