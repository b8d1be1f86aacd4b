#include "JSONStruct/JSONStructFactory.h"

#include "JSONStruct/StringConvert.h"

namespace protocol {

std::string JSONStructFactory::makeKey(const std::string& name, JSONStructKind kind) {
    return name + visitorserver::intToString(static_cast<int32_t>(kind));
}

std::size_t JSONStructFactory::size(JSONStructKind kind) const {
    std::size_t count = 0;
    for (const auto& entry : creators_) {
        if (entry.second.kind == kind) {
            ++count;
        }
    }
    return count;
}

}  // namespace protocol
