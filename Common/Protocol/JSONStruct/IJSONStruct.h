#pragma once
// Base of every protocol record and the key filter that every record carries.
//
// A record reads its members from a cJSON object node (Parse) and writes them into a new
// cJSON object (ToJson). Records list their members once with VS_JSON_RECORD (JsonRecord.h);
// the one shared engine does the reading and writing.

#include <cjson/cJSON.h>

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

namespace protocol {

struct IJSONStruct {
    // Reads the members from the direct children of node; a null node changes nothing.
    virtual void Parse(const cJSON* node) = 0;
    // A new JSON object with the members the key filter lets through; the caller frees it
    // with cJSON_Delete. Null only when the object cannot be allocated.
    virtual cJSON* ToJson() const = 0;

    // The ToJson object printed in cJSON's formatted form, without a root key; "" on failure.
    std::string ToBareJsonString() const;

    // Keys (in the record's own spelling) found by every Parse so far; never cleared.
    std::unordered_set<std::string> presentKeys;

protected:
    IJSONStruct() = default;
    IJSONStruct(const IJSONStruct&) = default;
    IJSONStruct& operator=(const IJSONStruct&) = default;
    // Never destroyed through this type: the interfaces below add the virtual destructor.
    ~IJSONStruct() = default;
};

// The key filter that ToJson consults before it writes a member.
struct SerializationIgnoreItemFeatures {
    enum Mode : int32_t { IgnoreListed = 0, KeepListedOnly = 1 };

    int32_t mode = IgnoreListed;      // any other value: nothing is left out
    std::vector<std::string> items;   // key names, compared exactly

    // True when ToJson must leave out the member with this key; false for a null or empty key.
    bool isIgnoredItem(const char* key) const;
    // Add JSON true/false, or a number, under key unless the filter leaves the key out.
    void addBoolItem(cJSON* object, const char* key, bool value) const;
    void addNumberItem(cJSON* object, const char* key, double value) const;
};

// Request bodies and other records read from outside.
struct IInboundData : IJSONStruct, virtual SerializationIgnoreItemFeatures {
    // The root key under which a request body carries the record.
    virtual const char* name() const = 0;
    virtual ~IInboundData() = default;
    // Validation after parsing; fills error and gives false when the record is not acceptable.
    virtual bool Check(std::string& error) { (void)error; return true; }
};

// Reply data records.
struct IReturnData : IJSONStruct, virtual SerializationIgnoreItemFeatures {
    virtual ~IReturnData() = default;
};

// IPC message payloads; name is the IPC method (null for records only ever nested).
struct ILPCData : IJSONStruct, virtual SerializationIgnoreItemFeatures {
    virtual const char* name() const { return nullptr; }
    virtual ~ILPCData() = default;
};

// Notification payloads; name is the notification type (null for records only ever nested).
struct IWebsocketData : IJSONStruct, SerializationIgnoreItemFeatures {
    virtual const char* name() const { return nullptr; }
    virtual ~IWebsocketData() = default;
};

}  // namespace protocol
