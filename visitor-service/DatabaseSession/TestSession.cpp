#include "DatabaseSession/TestSession.h"

#include "DatabaseSession/DatabaseConn.h"
#include "DatabaseSession/RowColumns.h"

namespace visitorserver {

namespace {

struct TestRow {
    std::string Name;
};

const RowColumnMap<TestRow> kTestColumns("Test", {{"Name", &TestRow::Name}});

}  // namespace

bool TestSession::insert(const std::string& text)
{
    return kTestColumns.insert(Keel::CSingleton<CDatabaseConn>::Instance(), TestRow{text});
}

}  // namespace visitorserver
