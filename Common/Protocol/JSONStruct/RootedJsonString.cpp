#include "JSONStruct/RootedJsonString.h"

#include "JSONStruct/JsonText.h"

namespace protocol {

std::string ToRootedJsonString(const IJSONStruct& record, const char* root) {
    if (root == nullptr) {
        return std::string();
    }
    JsonPtr node(record.ToJson());
    JsonPtr object(cJSON_CreateObject());
    if (!node || !object || !cJSON_AddItemToObject(object.get(), root, node.get())) {
        return std::string();
    }
    node.release();  // now owned by object
    return printJson(object.get());
}

}  // namespace protocol
