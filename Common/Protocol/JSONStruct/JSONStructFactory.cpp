#include "JSONStruct/JSONStructFactory.h"

#include <algorithm>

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

std::vector<std::pair<std::string, JSONStructKind>> JSONStructFactory::entries() const {
    std::vector<std::pair<std::string, JSONStructKind>> out;
    out.reserve(creators_.size());
    for (const auto& entry : creators_) {
        const std::string suffix = std::to_string(static_cast<int32_t>(entry.second.kind));
        out.emplace_back(entry.first.substr(0, entry.first.size() - suffix.size()), entry.second.kind);
    }
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace protocol
