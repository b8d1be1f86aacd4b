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
//
// The macro only declares the constructor, Parse and ToJson; the member list stays a template
// that nothing instantiates where the record is merely used. Each record is defined once, in the
// .cpp of its header's family, with VS_JSON_RECORD_DEFINE (JsonRecordEngine.h):
//
//   VS_JSON_RECORD_DEFINE(Door);
//
// so the engine is compiled there and nowhere else, and the record's vtable lives there too.

#include "JSONStruct/IJSONStruct.h"

#include <cstdint>
#include <string>
#include <tuple>
#include <type_traits>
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

// ---- node look-ups, shared with the envelopes -----------------------------------------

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

inline std::string readString(const cJSON* value) {
    if (cJSON_IsString(value) && value->valuestring != nullptr) {
        return std::string(value->valuestring);
    }
    return std::string();
}

}  // namespace engine
}  // namespace protocol

// Declares the member list of record TYPE and the constructor (which parses node), Parse and
// ToJson that use it.
// The member list is a member template (JsonSelf is always TYPE), so it is only parsed here and
// instantiated where VS_JSON_RECORD_DEFINE defines Parse and ToJson.
#define VS_JSON_RECORD_IMPL(TYPE, RECORDS_KEYS, ...)                                          \
public:                                                                                      \
    explicit TYPE(const cJSON* node = nullptr);                                              \
    void Parse(const cJSON* node) override;                                                  \
    cJSON* ToJson() const override;                                                          \
    static constexpr bool kJsonRecordsKeys = RECORDS_KEYS;                                   \
    template <class JsonSelf = TYPE>                                                         \
    static const auto& jsonMembers() {                                                       \
        static const auto members = std::make_tuple(__VA_ARGS__);                            \
        return members;                                                                      \
    }

#define VS_JSON_RECORD(TYPE, ...) VS_JSON_RECORD_IMPL(TYPE, true, __VA_ARGS__)
#define VS_JSON_RECORD_UNRECORDED(TYPE, ...) VS_JSON_RECORD_IMPL(TYPE, false, __VA_ARGS__)

// One member: its key and the data member of the record being declared.
#define VS_FIELD(KEY, MEMBER) ::protocol::engine::field(KEY, &JsonSelf::MEMBER)
// The members of a base record, read and written before the record's own.
#define VS_JSON_RECORD_BASE(BASE) ::protocol::engine::BaseMembers<BASE>()
