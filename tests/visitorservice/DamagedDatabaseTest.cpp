// A database file with a damaged page, found when the connection opens it or while it runs: the
// routes answer the database-failure reply instead of listing nothing, and the service writes
// nothing into the file.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "CommonMethod/UserDataPath.h"
#include "DatabaseSession/DatabaseConn.h"
#include "Logic/AppointmentLogic.h"
#include "RouteTestKit.h"
#include "keel/LogCapture.h"
#include "support/ScratchFolder.h"

namespace {

using handlertest::database;
using handlertest::Reply;

visitorserver::CAppointmentLogic& damagedAppointmentLogic()
{
    return Keel::CSingleton<visitorserver::CAppointmentLogic>::Instance();
}

std::string answerCode(const std::function<void(std::string&)>& route)
{
    std::string reply;
    route(reply);
    return Reply(reply).code;
}

std::string listAll()
{
    return answerCode([](std::string& reply) { damagedAppointmentLogic().queryAppointment(reply); });
}

std::string addOne()
{
    return answerCode([](std::string& reply) {
        damagedAppointmentLogic().addAppointment(reply, R"({"addAppointment": {"appointmentList": [{"name": "After"}]}})");
    });
}

int pragma(const std::string& name)
{
    RowKit::CSQLite3Recordset records;
    EXPECT_TRUE(database().execute(name, records));
    return records.GetInt(0);
}

// Overwrites `size` bytes at `offset` of the file with `bytes`, in place (the file keeps its inode).
void writeAt(const std::string& path, off_t offset, const std::string& bytes)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0) << path;
    EXPECT_EQ(::pwrite(fd, bytes.data(), bytes.size(), offset), static_cast<ssize_t>(bytes.size()));
    ::close(fd);
}

class DamagedDatabase : public handlertest::RouteTest {
protected:
    void SetUp() override
    {
        handlertest::RouteTest::SetUp();
        path_ = visitortest::prepareVisitorDatabase() + "VisitorManagement";
        // Enough appointments that the table spans several pages below its root.
        std::string list;
        for (int i = 0; i < 300; ++i) {
            list += std::string(i == 0 ? "" : ",") + R"({"name": "Visitor )" + std::to_string(i) + R"(", "remark": ")" +
                    std::string(200, 'r') + R"("})";
        }
        ASSERT_EQ(answerCode([&](std::string& reply) {
                      damagedAppointmentLogic().addAppointment(reply, R"({"addAppointment": {"appointmentList": [)" + list + "]}}");
                  }),
                  "0-0");
        ASSERT_TRUE(database().Checkpoint()) << "the file alone holds every row";
        RowKit::CSQLite3Recordset records;
        ASSERT_TRUE(database().execute("SELECT rootpage FROM sqlite_master WHERE name = 'Appointment'", records));
        damagedOffset_ = (static_cast<off_t>(records.GetInt(0)) - 1) * pragma("PRAGMA page_size") + 64;
        healthy_ = support::readFile(path_);
    }

    void TearDown() override
    {
        // The file as it was, on a fresh connection, for the tests that follow.
        database().Close();
        writeAt(path_, 0, healthy_);
        EXPECT_EQ(::truncate(path_.c_str(), static_cast<off_t>(healthy_.size())), 0);
        database().Open(path_, false, std::string());
        EXPECT_FALSE(database().Damaged());
        EXPECT_EQ(listAll(), "0-0");
        handlertest::RouteTest::TearDown();
    }

public:
    void damagePage() { writeAt(path_, damagedOffset_, std::string(16, '\x5a')); }

    std::string path_;
    off_t damagedOffset_ = 0;
    std::string healthy_;
};

TEST_F(DamagedDatabase, IsAnsweredWithTheDatabaseFailureAndNeverWrittenTo)
{
    const struct {
        const char* when;
        std::function<void(DamagedDatabase&)> damage;
    } cases[] = {
        {"found at start-up",
         [](DamagedDatabase& test) {
             database().Close();
             test.damagePage();
             database().Open(test.path_, false, std::string());
         }},
        {"found while running",
         [](DamagedDatabase& test) {
             test.damagePage();
             pragma("PRAGMA shrink_memory");  // the next read takes the page from the file
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.when);
        Keel::LogCapture capture;
        c.damage(*this);
        const std::string damaged = support::readFile(path_);
        ASSERT_NE(damaged, healthy_);

        EXPECT_EQ(listAll(), "0-5") << "never an empty list";
        EXPECT_TRUE(database().Damaged());
        EXPECT_EQ(addOne(), "0-5") << "nothing is written into a damaged file";
        EXPECT_FALSE(database().execute("INSERT INTO Test (Name) VALUES ('x')"));
        EXPECT_FALSE(database().Checkpoint());
        EXPECT_EQ(listAll(), "0-5");

        size_t fatal = 0;
        for (const Keel::LogRecord& line : capture.records()) {
            fatal += line.level == Keel::LogLevel::Fatal &&
                     line.message.find("The database file is damaged") != std::string::npos;
        }
        EXPECT_EQ(fatal, 1u) << "logged once, when it was found";

        database().Close();  // a start after this one finds the file as the service found it
        EXPECT_EQ(support::readFile(path_), damaged) << "the file's bytes are unchanged by the service";
        writeAt(path_, 0, healthy_);
        database().Open(path_, false, std::string());
        EXPECT_EQ(listAll(), "0-0");
    }
}

}  // namespace

namespace {

// A damaged page on the free list: the engine answers the write that takes it "SQL logic error";
// the integrity check that error runs names the file damaged, with the restore steps, and nothing
// is written to it from then on. Reads of the pages that are sound go on.
TEST_F(DamagedDatabase, AWriteThatMeetsADamagedFreePageNamesTheFileDamaged)
{
    const int pageSize = pragma("PRAGMA page_size");
    ASSERT_TRUE(database().execute("VACUUM"));  // no page free yet: the first one freed heads the list
    const int firstFree = pragma("PRAGMA page_count") + 1;
    ASSERT_TRUE(database().execute("CREATE TABLE Scratch (Body BLOB)"));
    for (int i = 0; i < 40; ++i) {
        ASSERT_TRUE(database().execute("INSERT INTO Scratch (Body) VALUES (zeroblob(300))"));
    }
    const int lastFree = pragma("PRAGMA page_count");
    ASSERT_TRUE(database().execute("DROP TABLE Scratch"));  // its pages go to the free list
    ASSERT_TRUE(database().Checkpoint());
    database().Close();
    for (int page = firstFree; page <= lastFree; ++page) {
        writeAt(path_, static_cast<off_t>(page - 1) * pageSize + 64, std::string(16, '\x5a'));
    }
    const std::string damaged = support::readFile(path_);
    database().Open(path_, false, std::string());

    Keel::LogCapture capture;
    const std::string remark(2000, 'r');  // wants pages of its own
    EXPECT_EQ(answerCode([&](std::string& reply) {
                  damagedAppointmentLogic().addAppointment(
                      reply, R"({"addAppointment": {"appointmentList": [{"name": "After", "remark": ")" + remark +
                                 R"("}]}})");
              }),
              "0-5");
    EXPECT_TRUE(database().Damaged());
    EXPECT_EQ(addOne(), "0-5");
    EXPECT_EQ(listAll(), "0-0") << "the sound pages still read";
    size_t named = 0;
    const std::string importPath = Keel::CSingleton<comm_method::CUserDataPath>::Instance().importPath();
    for (const Keel::LogRecord& line : capture.records()) {
        named += line.level == Keel::LogLevel::Fatal && line.message.rfind("The database file is damaged", 0) == 0 &&
                 line.message.find("the integrity check found") != std::string::npos &&
                 line.message.find("leave [" + path_ + "] and its log where they are, put a copy or an export of "
                                   "the database file as [" + importPath + "VisitorManagement]") != std::string::npos;
    }
    EXPECT_EQ(named, 1u) << "named once as damage, with the restore steps";
    database().Close();
    EXPECT_EQ(support::readFile(path_), damaged) << "the file's bytes are unchanged by the service";
}

}  // namespace
