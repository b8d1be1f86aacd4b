#pragma once
// Helpers for record tests: what a record writes and what it records when read from a text.

#include "JSONStruct/IJSONStruct.h"

#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <type_traits>

namespace recordtest {

using Json = std::unique_ptr<cJSON, decltype(&cJSON_Delete)>;

inline Json parseJson(const char* text) {
    Json root(cJSON_Parse(text), cJSON_Delete);
    EXPECT_NE(root, nullptr) << text;
    return root;
}

// The keys the record recorded as present in the text it last read.
inline std::set<std::string> keysOf(const protocol::IJSONStruct& record) {
    return {record.presentKeys.begin(), record.presentKeys.end()};
}

// The record's ToJson object printed unformatted.
inline std::string printed(const protocol::IJSONStruct& record) {
    Json json(record.ToJson(), cJSON_Delete);
    char* text = cJSON_PrintUnformatted(json.get());
    std::string out(text);
    cJSON_free(text);
    return out;
}

// What a new record of type R, read from text, writes and records.
struct Outcome {
    std::string json;
    std::set<std::string> keys;
};

template <class R>
Outcome roundTrip(const char* text) {
    Json root = parseJson(text);
    R record(root.get());
    return {printed(record), {record.presentKeys.begin(), record.presentKeys.end()}};
}

// A test-name form of a case's description: every character but letters and digits becomes '_'.
inline std::string caseName(const char* description) {
    std::string name;
    for (const char* p = description; *p != '\0'; ++p) {
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    }
    return name;
}

// Test names for a table whose rows have a `name` description.
template <class Row>
std::string rowName(const ::testing::TestParamInfo<Row>& info) {
    return caseName(info.param.name);
}

// One row of a table of record texts: a record read from input writes output and records keys.
struct ReadCase {
    const char* name;
    Outcome (*run)(const char*);  // usually &roundTrip<Record>
    const char* input;
    const char* output;
    std::set<std::string> keys;
};

inline void expectRow(const ReadCase& row) {
    const Outcome outcome = row.run(row.input);
    EXPECT_EQ(outcome.json, row.output);
    EXPECT_EQ(outcome.keys, row.keys);
}

// What a new record of type R, read from text, writes and records, with what its name() gives
// (null for a record without a name, and for reply data, which has none).
struct NamedOutcome {
    Outcome outcome;
    const char* name;
};

template <class R>
NamedOutcome readInto(const char* text) {
    const char* name = nullptr;
    if constexpr (!std::is_base_of_v<protocol::IReturnData, R>) {
        name = R().name();
    }
    return {roundTrip<R>(text), name};
}

// One row of a golden table over named records: a record read from input writes output, records
// keys and gives recordName.
struct Golden {
    const char* name;        // the row
    NamedOutcome (*read)(const char*);  // usually &readInto<Record>
    const char* recordName;  // null for a record without a name
    const char* input;
    const char* output;
    std::set<std::string> keys;
};

inline void expectGolden(const Golden& row) {
    const NamedOutcome result = row.read(row.input);
    EXPECT_EQ(result.outcome.json, row.output);
    EXPECT_EQ(result.outcome.keys, row.keys);
    EXPECT_STREQ(result.name, row.recordName);
}

// Failure messages name the row rather than dumping its bytes.
inline void PrintTo(const Golden& row, std::ostream* os) { *os << row.name; }

}  // namespace recordtest
