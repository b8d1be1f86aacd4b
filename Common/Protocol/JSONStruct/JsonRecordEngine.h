#pragma once
// The record engine's reading and writing: included only by the .cpp files that define records
// (VS_JSON_RECORD_DEFINE) and by code that runs the engine on a member list of its own.
//
//   // DoorRecords.cpp
//   #include "JSONStruct/DoorRecords.h"
//
//   #include "JSONStruct/JsonRecordEngine.h"
//
//   namespace protocol {
//   VS_JSON_RECORD_DEFINE(Door);
//   }
//
// A class template that declares a record (template <class P> struct Fields : P {...}) is
// defined once with VS_JSON_RECORD_DEFINE_TEMPLATE(Fields) and explicitly instantiated there for
// each argument it is used with (template struct Fields<IReturnData>;).

#include "JSONStruct/JsonRecord.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <tuple>
#include <type_traits>
#include <unordered_set>
#include <utility>
#include <vector>

namespace protocol {
namespace engine {

template <class T>
struct IsRecord : std::is_base_of<IJSONStruct, T> {};

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};

// ---- reading ---------------------------------------------------------------------------

// cJSON's integer reading of a node: numbers truncated toward zero and saturated at the range of
// I (32 or 64 bits), true is 1, everything else 0.
template <class I>
I readInteger(const cJSON* value) {
    if (cJSON_IsNumber(value)) {
        const double d = value->valuedouble;
        if (std::isnan(d)) return 0;
        if (d >= static_cast<double>(std::numeric_limits<I>::max())) {
            return std::numeric_limits<I>::max();
        }
        if (d <= static_cast<double>(std::numeric_limits<I>::min())) {
            return std::numeric_limits<I>::min();
        }
        return static_cast<I>(d);
    }
    return cJSON_IsTrue(value) ? 1 : 0;
}

inline int32_t readInt(const cJSON* value) { return readInteger<int32_t>(value); }

// Children of a list value: an array's elements or an object's member values; none for scalars.
inline const cJSON* firstElement(const cJSON* value) {
    return (cJSON_IsArray(value) || cJSON_IsObject(value)) ? value->child : nullptr;
}

template <class T>
void readValue(T& out, const cJSON* value) {
    if constexpr (std::is_same_v<T, std::string>) {
        out = readString(value);
    } else if constexpr (std::is_same_v<T, bool>) {
        out = readInt(value) == 1;
    } else if constexpr (std::is_same_v<T, int32_t>) {
        out = readInt(value);
    } else if constexpr (std::is_same_v<T, int64_t>) {
        out = readInteger<int64_t>(value);
    } else if constexpr (IsVector<T>::value) {
        using E = typename T::value_type;
        for (const cJSON* child = firstElement(value); child != nullptr; child = child->next) {
            if constexpr (IsRecord<E>::value) {
                E element;
                element.Parse(child);
                out.push_back(element);
            } else {
                E element{};
                readValue(element, child);
                out.push_back(std::move(element));
            }
        }
    } else {
        static_assert(IsRecord<T>::value, "unsupported member kind");
        out.Parse(value);
    }
}

template <class R, class C, class T>
void parseMember(R& record, const Member<C, T>& m, const cJSON* node,
                 std::unordered_set<std::string>* keys) {
    T& member = record.*(m.ptr);
    if constexpr (IsVector<T>::value) {
        member.clear();
    }
    const cJSON* value = findMember(node, m.readKey);
    if (value == nullptr) {
        return;
    }
    if constexpr (std::is_same_v<T, bool>) {
        if ((m.options & kSetByTrueText) == 0) {
            readValue(member, value);
        } else if (cJSON_IsString(value) && value->valuestring != nullptr &&
                   std::string(value->valuestring) == "true") {
            member = true;
        }
    } else {
        readValue(member, value);
    }
    if constexpr (std::is_same_v<T, std::string>) {
        if (m.decode != nullptr) member = m.decode(member);
    }
    if (keys != nullptr && (m.options & kUnrecorded) == 0 &&
        (m.recordIf == nullptr || m.recordIf(member))) {
        keys->insert(m.readKey);
    }
}

template <class R, class B>
void parseMember(R& record, const BaseMembers<B>&, const cJSON* node,
                 std::unordered_set<std::string>* keys);

template <class R, class Tuple>
void parseMembers(R& record, const Tuple& members, const cJSON* node,
                  std::unordered_set<std::string>* keys) {
    if (node == nullptr) {
        return;
    }
    std::apply([&](const auto&... m) { (parseMember(record, m, node, keys), ...); }, members);
}

template <class R, class B>
void parseMember(R& record, const BaseMembers<B>&, const cJSON* node,
                 std::unordered_set<std::string>* keys) {
    parseMembers(static_cast<B&>(record), B::template jsonMembers<B>(), node, keys);
}

// ---- writing ---------------------------------------------------------------------------

template <class T>
cJSON* makeValue(const T& value) {
    if constexpr (std::is_same_v<T, std::string>) {
        return cJSON_CreateString(value.c_str());
    } else if constexpr (std::is_same_v<T, bool>) {
        return cJSON_CreateBool(value);
    } else if constexpr (std::is_same_v<T, int32_t> || std::is_same_v<T, int64_t>) {
        return cJSON_CreateNumber(static_cast<double>(value));
    } else if constexpr (IsVector<T>::value) {
        cJSON* array = cJSON_CreateArray();
        if (array == nullptr) return nullptr;
        for (const auto& element : value) {
            if (cJSON* item = makeValue(element)) {
                cJSON_AddItemToArray(array, item);
            }
        }
        return array;
    } else {
        static_assert(IsRecord<T>::value, "unsupported member kind");
        return value.ToJson();
    }
}

template <class T>
bool isEmptyValue(const T& value) {
    if constexpr (std::is_same_v<T, std::string> || IsVector<T>::value) {
        return value.empty();
    } else {
        return false;
    }
}

template <class R, class C, class T>
void writeMember(const R& record, const Member<C, T>& m, cJSON* object) {
    const T& member = record.*(m.ptr);
    if ((m.options & kNotWritten) != 0) {
        return;
    }
    if ((m.options & kNotEmpty) != 0 && isEmptyValue(member)) {
        return;
    }
    const SerializationIgnoreItemFeatures& filter = record;
    if (filter.isIgnoredItem(m.key)) {
        return;
    }
    cJSON* item = nullptr;
    if constexpr (std::is_same_v<T, bool>) {
        if ((m.options & kTrueAsText) != 0 && member) {
            item = cJSON_CreateString("true");
        } else if ((m.options & kAsNumber) != 0) {
            item = cJSON_CreateNumber(member ? 1 : 0);
        } else {
            item = cJSON_CreateBool(member);
        }
    } else if constexpr (std::is_same_v<T, std::string>) {
        item = m.encode != nullptr ? cJSON_CreateString(m.encode(member).c_str()) : makeValue(member);
    } else {
        item = makeValue(member);
    }
    if (item != nullptr) {
        // Keys are string literals that outlive every tree.
        cJSON_AddItemToObjectCS(object, m.key, item);
    }
}

template <class R, class B>
void writeMember(const R& record, const BaseMembers<B>&, cJSON* object);

template <class R, class Tuple>
cJSON* writeMembers(const R& record, const Tuple& members, cJSON* object) {
    std::apply([&](const auto&... m) { (writeMember(record, m, object), ...); }, members);
    return object;
}

template <class R, class B>
void writeMember(const R& record, const BaseMembers<B>&, cJSON* object) {
    writeMembers(static_cast<const B&>(record), B::template jsonMembers<B>(), object);
}

template <class R, class Tuple>
cJSON* toJson(const R& record, const Tuple& members) {
    cJSON* object = cJSON_CreateObject();
    if (object == nullptr) {
        return nullptr;
    }
    return writeMembers(record, members, object);
}

// ---- a record's own Parse and ToJson -----------------------------------------------------

template <class R>
void parseRecord(R& record, const cJSON* node) {
    // An unrecorded record may hold several IJSONStruct bases: it never names presentKeys.
    if constexpr (R::kJsonRecordsKeys) {
        parseMembers(record, R::template jsonMembers<R>(), node, &record.presentKeys);
    } else {
        parseMembers(record, R::template jsonMembers<R>(), node, nullptr);
    }
}

template <class R>
cJSON* writeRecord(const R& record) {
    return toJson(record, R::template jsonMembers<R>());
}

}  // namespace engine
}  // namespace protocol

// Defines the constructor, Parse and ToJson of record TYPE from the member list its header
// declares. Used once per record, in the namespace of the record, followed by a semicolon.
#define VS_JSON_RECORD_DEFINE(TYPE)                                                           \
    TYPE::TYPE(const cJSON* node) { TYPE::Parse(node); }                                     \
    void TYPE::Parse(const cJSON* node) { ::protocol::engine::parseRecord(*this, node); }    \
    cJSON* TYPE::ToJson() const { return ::protocol::engine::writeRecord(*this); }           \
    static_assert(true, "")

// The same for the records of class template TEMPLATE (one type parameter); instantiate it
// explicitly for each argument after this.
#define VS_JSON_RECORD_DEFINE_TEMPLATE(TEMPLATE)                                              \
    template <class P>                                                                       \
    TEMPLATE<P>::TEMPLATE(const cJSON* node) { TEMPLATE::Parse(node); }                      \
    template <class P>                                                                       \
    void TEMPLATE<P>::Parse(const cJSON* node) { ::protocol::engine::parseRecord(*this, node); } \
    template <class P>                                                                       \
    cJSON* TEMPLATE<P>::ToJson() const { return ::protocol::engine::writeRecord(*this); }    \
    static_assert(true, "")
