#pragma once
// The text of a record under its root key, as device bodies and condition texts travel:
// {"<root>": {...the record's members...}}.

#include "JSONStruct/IJSONStruct.h"

#include <string>

namespace protocol {

// The formatted text (cJSON_Print: tabs, one member a line) of an object whose one member, keyed
// root, holds the record's ToJson object. "" when root is null, when ToJson gives null or when
// printing fails. Callers pass the record's name() as root.
std::string ToRootedJsonString(const IJSONStruct& record, const char* root);

}  // namespace protocol
