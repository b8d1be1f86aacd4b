#pragma once
// The record engine: every protocol record lists its members once and this engine reads and
// writes them.
//
//   struct Door : protocol::IReturnData {
//       std::string doorGuid;
//       int32_t doorNo = 0;
//       std::vector<std::string> readers;
//       VS_JSON_RECORD(Door,
//           VS_FIELD("doorGuid", doorGuid),
//           VS_FIELD("doorNo", doorNo),
//           VS_FIELD("readers", readers).notEmpty())
//   };
//
// Member kinds follow from the member's type: std::string (string), int32_t (integer),
// int64_t (integer of 64 bits, e.g. a counter that may pass the 32-bit range), bool (flag),
// std::vector<std::string>, std::vector<int32_t>, std::vector<Record> and a nested Record (any
// type derived from IJSONStruct). Another default is a default member initialiser.
//
// Member options:
//   .notEmpty()    written only when the string or list is not empty (tested before the filter)
//   .unrecorded()  the key is not added to presentKeys
//   .readAs(key)   read (and recorded in presentKeys) under another spelling than it is written
//   .trueAsText()  flag written as the JSON string "true" when true and JSON false otherwise,
//                  both through the key filter
//   .asNumber()    flag written as the JSON number 1 or 0
//   .setByTrueText()  flag read as set only from the JSON string "true" (exact); any other value
//                  leaves it as it was, so Parse never clears it
//   .recordedWhen(condition)  the key is added to presentKeys only when condition(member), asked
//                  after the member has been read, is true
//   .through(dec, enc)  string stored as dec(text read) and written as enc(member)
//   .notWritten()  read (and recorded) like any member, but ToJson never writes it
//
// VS_JSON_RECORD_BASE(Base) reads and writes a base record's members at its place in the list
// (usually the first entry).
// VS_JSON_RECORD_UNRECORDED(...) declares a record whose Parse records no keys at all.

#include "JSONStruct/IJSONStruct.h"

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

enum MemberOption : unsigned {
    kNotEmpty = 1u << 0,
    kUnrecorded = 1u << 1,
    kTrueAsText = 1u << 2,
    kAsNumber = 1u << 3,
    kSetByTrueText = 1u << 4,
    kNotWritten = 1u << 5,
};

// A text conversion applied to a string member as it is read or written.
using TextTransform = std::string (*)(const std::string&);

template <class C, class T>
struct Member {
    const char* key;       // written under this key
    T C::*ptr;
    const char* readKey;   // looked up and recorded under this key
    unsigned options;
    TextTransform decode;  // applied to the text read, when set
    TextTransform encode;  // applied to the text written, when set
    bool (*recordIf)(const T&);  // when set, the key is recorded only if it gives true

    constexpr Member notEmpty() const { return with(kNotEmpty); }
    constexpr Member unrecorded() const { return with(kUnrecorded); }
    constexpr Member notWritten() const { return with(kNotWritten); }
    constexpr Member trueAsText() const {
        static_assert(std::is_same_v<T, bool>, "trueAsText applies to flags");
        return with(kTrueAsText);
    }
    constexpr Member asNumber() const {
        static_assert(std::is_same_v<T, bool>, "asNumber applies to flags");
        return with(kAsNumber);
    }
    constexpr Member setByTrueText() const {
        static_assert(std::is_same_v<T, bool>, "setByTrueText applies to flags");
        return with(kSetByTrueText);
    }
    constexpr Member recordedWhen(bool (*condition)(const T&)) const {
        Member m = *this;
        m.recordIf = condition;
        return m;
    }
    constexpr Member through(TextTransform onRead, TextTransform onWrite) const {
        static_assert(std::is_same_v<T, std::string>, "through applies to strings");
        Member m = *this;
        m.decode = onRead;
        m.encode = onWrite;
        return m;
    }
    constexpr Member readAs(const char* spelling) const {
        Member m = *this;
        m.readKey = spelling;
        return m;
    }

private:
    constexpr Member with(unsigned option) const {
        Member m = *this;
        m.options |= option;
        return m;
    }
};

template <class C, class T>
constexpr Member<C, T> field(const char* key, T C::*ptr) {
    return Member<C, T>{key, ptr, key, 0u, nullptr, nullptr, nullptr};
}

// A base record whose members come first.
template <class B>
struct BaseMembers {};

template <class T>
struct IsRecord : std::is_base_of<IJSONStruct, T> {};

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};

// ---- reading ---------------------------------------------------------------------------

// ASCII case-insensitive equality, independent of the C locale.
inline bool keyEquals(const char* a, const char* b) {
    for (;; ++a, ++b) {
        unsigned char ca = static_cast<unsigned char>(*a);
        unsigned char cb = static_cast<unsigned char>(*b);
        if (ca >= 'A' && ca <= 'Z') ca = static_cast<unsigned char>(ca + ('a' - 'A'));
        if (cb >= 'A' && cb <= 'Z') cb = static_cast<unsigned char>(cb + ('a' - 'A'));
        if (ca != cb) return false;
        if (ca == '\0') return true;
    }
}

// The first direct child of node whose key matches, or null.
inline const cJSON* findMember(const cJSON* node, const char* key) {
    for (const cJSON* child = node->child; child != nullptr; child = child->next) {
        if (child->string != nullptr && keyEquals(child->string, key)) {
            return child;
        }
    }
    return nullptr;
}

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

inline std::string readString(const cJSON* value) {
    if (cJSON_IsString(value) && value->valuestring != nullptr) {
        return std::string(value->valuestring);
    }
    return std::string();
}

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
    parseMembers(static_cast<B&>(record), B::jsonMembers(), node, keys);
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
    writeMembers(static_cast<const B&>(record), B::jsonMembers(), object);
}

template <class R, class Tuple>
cJSON* toJson(const R& record, const Tuple& members) {
    cJSON* object = cJSON_CreateObject();
    if (object == nullptr) {
        return nullptr;
    }
    return writeMembers(record, members, object);
}

}  // namespace engine
}  // namespace protocol

// Declares the member list of record TYPE and the constructor, Parse and ToJson that use it.
#define VS_JSON_RECORD_IMPL(TYPE, KEYS, ...)                                                  \
public:                                                                                      \
    using JsonSelf = TYPE;                                                                   \
    explicit TYPE(const cJSON* node = nullptr) { TYPE::Parse(node); }                        \
    static const auto& jsonMembers() {                                                       \
        static const auto members = std::make_tuple(__VA_ARGS__);                            \
        return members;                                                                      \
    }                                                                                        \
    void Parse(const cJSON* node) override {                                                 \
        ::protocol::engine::parseMembers(*this, jsonMembers(), node, KEYS);                  \
    }                                                                                        \
    cJSON* ToJson() const override { return ::protocol::engine::toJson(*this, jsonMembers()); }

#define VS_JSON_RECORD(TYPE, ...) VS_JSON_RECORD_IMPL(TYPE, &this->presentKeys, __VA_ARGS__)
#define VS_JSON_RECORD_UNRECORDED(TYPE, ...) VS_JSON_RECORD_IMPL(TYPE, nullptr, __VA_ARGS__)

// One member: its key and the data member of the record being declared.
#define VS_FIELD(KEY, MEMBER) ::protocol::engine::field(KEY, &JsonSelf::MEMBER)
// The members of a base record, read and written before the record's own.
#define VS_JSON_RECORD_BASE(BASE) ::protocol::engine::BaseMembers<BASE>()
