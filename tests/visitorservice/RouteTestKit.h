#pragma once
// What the route-handler tests share: a fixture over the visitor database with its visitor tables
// emptied, the reply text taken apart, and rows written and read with plain SQL, so that a test
// sees what a handler stored independently of the table code it called.

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "DatabaseSession/DatabaseConn.h"
#include "JSONStruct/ErrorCodeText.h"
#include "JSONStruct/JsonText.h"
#include "VisitorDatabase.h"
#include "courier/Courier.h"
#include "courier/CourierRoutes.h"
#include "keel/Error.h"

namespace handlertest {

// A scripted framework's answer, as the framework sends it: the envelope with `code` and, unless
// empty, `data`; a failing code fails the request (its error the last error), as the IPC client
// does, with the data still in the body.
inline bool frameworkAnswer(courier::RspInfos& rsp, const std::string& code, const std::string& data)
{
    rsp.headers["Content-Type"] = courier::kJsonContentType;
    rsp.body = "{\"code\": \"" + code + "\", \"msg\": \"\"" + (data.empty() ? "" : ", \"data\": " + data) + "}";
    const Keel::Error::ErrorCode parsed = protocol::Str2ErrorCode(code);
    if (parsed.second != 0) {
        Keel::Error::SetLastError(parsed);
        return false;
    }
    return true;
}

using visitorserver::database;

// Each test starts with no appointments, visitor records, failures, groups or visit reasons, also
// when the whole program runs in one process.
class RouteTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        visitortest::prepareVisitorDatabase();
        for (const char* table : {"Appointment", "VisitorRecord", "FailStatusRecord", "VisitAccessGroup", "VisitReason",
                                  "PermissionLedger", "PermissionMark", "PermissionRequest", "PermissionNotice",
                                  "RemovedController"}) {
            ASSERT_TRUE(database().execute(std::string("DELETE FROM ") + table)) << table;
        }
    }
};

// A reply text taken apart: "code" and "msg" as texts, and "data" (null when absent).
struct Reply {
    explicit Reply(const std::string& text) : root(cJSON_Parse(text.c_str()))
    {
        EXPECT_NE(root, nullptr) << "reply is not JSON: " << text;
        protocol::readTextMember(root.get(), "code", code);
        protocol::readTextMember(root.get(), "msg", msg);
        data = root ? cJSON_GetObjectItemCaseSensitive(root.get(), "data") : nullptr;
    }

    // The data read into a record of type R (a default R when there is no data).
    template <class R>
    R dataAs() const
    {
        R record;
        record.Parse(data);
        return record;
    }

    protocol::JsonPtr root;
    std::string code;
    std::string msg;
    const cJSON* data = nullptr;
};

// Inserts one row: the named columns with their values, bound.
inline void insertRow(const std::string& table, const std::vector<std::pair<std::string, RowKit::CSQLite3Param>>& values)
{
    std::string columns;
    std::string marks;
    RowKit::CSQLite3Params params;
    for (const auto& value : values) {
        columns += (columns.empty() ? "" : ", ") + value.first;
        marks += marks.empty() ? "?" : ", ?";
        params.push_back(value.second);
    }
    ASSERT_TRUE(database().execute("INSERT INTO " + table + " (" + columns + ") VALUES (" + marks + ")", params))
        << table;
}

// Column `column` of the first row of `table` whose `keyColumn` equals key, as text; "" when
// there is no such row.
inline std::string columnOf(const std::string& table, const std::string& keyColumn, const std::string& key,
                            const std::string& column)
{
    RowKit::CSQLite3Recordset records;
    EXPECT_TRUE(database().execute("SELECT " + column + " FROM " + table + " WHERE " + keyColumn + " = ?", {key}, records));
    return records.IsEOF() ? std::string() : records.GetString(column);
}

// The number of rows of `table`, or of those whose `keyColumn` equals key.
inline int rowCount(const std::string& table, const std::string& keyColumn = "", const std::string& key = "")
{
    RowKit::CSQLite3Recordset records;
    if (keyColumn.empty()) {
        EXPECT_TRUE(database().execute("SELECT COUNT(*) FROM " + table, records));
    } else {
        EXPECT_TRUE(database().execute("SELECT COUNT(*) FROM " + table + " WHERE " + keyColumn + " = ?", {key}, records));
    }
    return records.GetInt(0);
}

}  // namespace handlertest
