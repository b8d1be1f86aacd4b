#include "schemashift/DBExportAndImportImplHelper.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/ScratchFolder.h"

namespace {

namespace fs = std::filesystem;
using SchemaShift::DBImplHelperParams;

const std::string kComponent = "VisitorManagement.S";
const std::string kDatabase = "VisitorManagement";

// A component's database folder with a database file, a chosen folder for exports and an import
// folder, all in a scratch folder.
class DBExportAndImportTest : public ::testing::Test {
protected:
    DBExportAndImportTest()
    {
        for (const char* dir : {"/UserData/VisitorManagement.S", "/UserData/Backup/Import", "/chosen"}) {
            fs::create_directories(folder_(dir));
        }
        support::writeFile(dbFile(), "database bytes\n");
    }

    std::string dbPath() const { return folder_("/UserData/VisitorManagement.S/"); }
    std::string dbFile() const { return dbPath() + kDatabase; }
    std::string importPath() const { return folder_("/UserData/Backup/Import/"); }
    std::string chosen() const { return folder_("/chosen"); }

    DBImplHelperParams exportTo(const std::string& target) const
    {
        DBImplHelperParams params;
        params.destPath = target;
        params.destFolder = kComponent;
        params.sourcePath = dbPath();
        params.dbNames = {kDatabase};
        return params;
    }

    DBImplHelperParams importFrom(const std::string& source) const
    {
        DBImplHelperParams params;
        params.destPath = importPath();
        params.sourcePath = source;
        params.sourceFolder = kComponent;
        params.dbNames = {kDatabase};
        return params;
    }

    static bool copy(std::string& msg, const DBImplHelperParams& params)
    {
        return SchemaShift::CDBExportAndImportImplHelper().copyFiles(msg, params);
    }

    support::Folder folder_;
};

TEST_F(DBExportAndImportTest, ExportThenImportCarriesTheDatabaseOwnerOnly)
{
    std::string msg = "left over";
    ASSERT_TRUE(copy(msg, exportTo(chosen()))) << msg;
    EXPECT_EQ(msg, "");
    const std::string exported = chosen() + "/VisitorManagement.S/VisitorManagement";
    EXPECT_EQ(support::readFile(exported), "database bytes\n");
    EXPECT_EQ(support::permissions(chosen() + "/VisitorManagement.S"), 0700u);
    EXPECT_EQ(support::permissions(exported), 0600u);

    support::writeFile(dbFile(), "changed database\n");
    ASSERT_TRUE(copy(msg, exportTo(chosen()))) << msg;  // a second export replaces the first
    EXPECT_EQ(support::readFile(exported), "changed database\n");

    ASSERT_TRUE(copy(msg, importFrom(chosen()))) << msg;
    EXPECT_EQ(support::readFile(importPath() + kDatabase), "changed database\n");
    EXPECT_EQ(support::permissions(importPath() + kDatabase), 0600u);
}

// A database travels with the log that holds its committed pages; the target's own logs and index
// go, so that no stale log is played into the new copy.
TEST_F(DBExportAndImportTest, LogsTravelWithTheDatabaseAndStaleOnesAtTheTargetGo)
{
    const std::string exported = chosen() + "/VisitorManagement.S/VisitorManagement";
    fs::create_directories(chosen() + "/VisitorManagement.S");
    for (const char* companion : {"-wal", "-journal", "-shm"}) {
        support::writeFile(exported + companion, "stale");
    }
    support::writeFile(dbFile() + "-wal", "committed pages");
    support::writeFile(dbFile() + "-shm", "index");
    std::string msg;
    ASSERT_TRUE(copy(msg, exportTo(chosen()))) << msg;
    EXPECT_EQ(support::readFile(exported + "-wal"), "committed pages");
    EXPECT_EQ(support::permissions(exported + "-wal"), 0600u);
    EXPECT_FALSE(fs::exists(exported + "-journal"));
    EXPECT_FALSE(fs::exists(exported + "-shm"));

    support::writeFile(dbFile() + "-wal", "");  // checkpointed: the file holds everything
    ASSERT_TRUE(copy(msg, exportTo(chosen()))) << msg;
    EXPECT_FALSE(fs::exists(exported + "-wal"));
    EXPECT_EQ(support::readFile(exported), "database bytes\n");
}

TEST_F(DBExportAndImportTest, FailedCopyTellsWhyAndLeavesTheTargetAlone)
{
    struct Case {
        const char* name;
        DBImplHelperParams params;
        const char* inMessage;
    };
    DBImplHelperParams noDatabase = exportTo(chosen());
    noDatabase.dbNames = {"Missing"};
    DBImplHelperParams badName = exportTo(chosen());
    badName.dbNames = {"../VisitorManagement"};
    const std::vector<Case> cases = {
        {"missing target", exportTo(folder_("/absent")), "target folder"},
        {"relative target", exportTo("chosen"), "target folder [chosen]"},
        {"import without the component folder", importFrom(chosen()), "chosen/VisitorManagement.S] does not exist"},
        {"missing source", importFrom(folder_("/absent")), "source folder"},
        {"missing database file", noDatabase, "cannot copy ["},
        {"name with a folder", badName, "[../VisitorManagement] is not a file name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string msg;
        EXPECT_FALSE(copy(msg, c.params));
        EXPECT_NE(msg.find(c.inMessage), std::string::npos) << msg;
    }
    EXPECT_FALSE(fs::exists(folder_("/absent")));
    EXPECT_TRUE(fs::is_empty(importPath()));
}

}  // namespace
