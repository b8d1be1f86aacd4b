#include "DatabaseSession/TestSession.h"

#include "DatabaseSession/DatabaseConn.h"
#include "DatabaseSession/RowColumns.h"

namespace visitorserver {

namespace {

struct TestRow {
    std::string Name;
};

const RowColumnMap<TestRow> kColumns("Test", {{"Name", &TestRow::Name}});

}  // namespace

bool TestSession::insert(const std::string& text)
{
    RowKit::CSQLite3Params params;
    const std::string sql = kColumns.insertOf(TestRow{text}, params);
    return Keel::CSingleton<CDatabaseConn>::Instance().execute(sql, params);
}

}  // namespace visitorserver
