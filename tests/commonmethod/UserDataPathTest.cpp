#include "CommonMethod/UserDataPath.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "support/ScratchFolder.h"

namespace fs = std::filesystem;

namespace {

using comm_method::CUserDataPath;

const std::string kComponent = "VisitorManagement.S";
const std::string kMaintainFixtures = std::string(VS_FIXTURES_DIR) + "/userdata/maintain/";

// An installation in a scratch folder: <folder>/install/bin/ is the program's folder, and the
// base directory is that folder followed by "../", as the service's start-up passes it. The
// public users' folder is <folder>/Public, which does not exist yet; HOMEDRIVE is not set.
class UserDataPathTest : public ::testing::Test {
protected:
    UserDataPathTest()
        : publicDir_("VS_PUBLIC_USERS_DIR", folder_("/Public")), homeDrive_("HOMEDRIVE", std::nullopt)
    {
        fs::create_directories(folder_("/install/bin"));
        base_ = folder_("/install/bin/../");
    }

    void installMaintainFile(const std::string& name)
    {
        fs::create_directories(folder_("/install/maintain"));
        fs::copy_file(kMaintainFixtures + name, folder_("/install/maintain/") + name);
    }

    support::Folder folder_;
    support::Env publicDir_;
    support::Env homeDrive_;
    std::string base_;
};

TEST_F(UserDataPathTest, PublicFolderRootGetsEveryFolderOwnerOnly)
{
    installMaintainFile("log4cxx.properties.benchmark");
    CUserDataPath paths;
    ASSERT_TRUE(paths.init(base_, kComponent, 0, 0));

    const std::string root = folder_("/Public/Vexa-Orbit Quarta/UserData/");
    EXPECT_EQ(paths.rootPath(), root);
    EXPECT_EQ(paths.componentPath(), root + kComponent + "/");
    EXPECT_EQ(paths.dbPath(), root + kComponent + "/");
    EXPECT_EQ(paths.logPath(), root + "Log/" + kComponent + "/");
    EXPECT_EQ(paths.dumpPath(), root + "Dump/" + kComponent + "/");
    EXPECT_EQ(paths.importPath(), root + "Backup/Import/");
    for (const char* sub : {"", "Dump", "Log", "Capture", "Video", "ABREM", "Backup", "Backup/AutoBackup",
                            "Backup/Import", "VisitorManagement.S", "Log/VisitorManagement.S",
                            "Dump/VisitorManagement.S"}) {
        EXPECT_EQ(support::permissions(root + sub), 0700u) << sub;
    }
    EXPECT_EQ(support::permissions(folder_("/Public")), 0700u) << "the public folder is made when missing";
}

TEST_F(UserDataPathTest, PropertiesFileIsWrittenFromTheTemplateWithAbsolutePaths)
{
    installMaintainFile("log4cxx.properties.benchmark");
    CUserDataPath paths;
    ASSERT_TRUE(paths.init(base_, kComponent, 0, 0));

    const std::string properties = paths.logPropertiesPath();
    EXPECT_EQ(properties, paths.componentPath() + kComponent + ".log4cxx.properties");
    EXPECT_EQ(support::permissions(properties), 0600u);
    const std::string logDir = paths.logPath();
    EXPECT_EQ(support::readFile(properties),
              "log4j.rootLogger=INFO, R, error\n"
              "log4j.appender.R=org.apache.log4j.RollingFileAppender\n"
              "log4j.appender.R.File=" + logDir + kComponent + ".txt\n"
              "log4j.appender.R.layout=org.apache.log4j.PatternLayout\n"
              "log4j.appender.error.File=" + logDir + kComponent + ".Error.txt\n"
              "log4j.appender.error.Threshold=ERROR\n"
              "\n");  // the template's closing line break gives one more, empty line
}

TEST_F(UserDataPathTest, ExistingRootAndPropertiesFileAreLeftAlone)
{
    installMaintainFile("log4cxx.properties.benchmark");
    const std::string root = folder_("/Public/Vexa-Orbit Quarta/UserData/");
    fs::create_directories(root + kComponent);
    support::writeFile(root + kComponent + "/" + kComponent + ".log4cxx.properties", "kept\n");

    CUserDataPath paths;
    ASSERT_TRUE(paths.init(base_, kComponent, 0, 0));
    EXPECT_EQ(support::readFile(paths.logPropertiesPath()), "kept\n");
    EXPECT_FALSE(fs::exists(root + "Capture")) << "an existing root is not examined";
    EXPECT_TRUE(fs::is_directory(root + "Log/" + kComponent));
    EXPECT_TRUE(fs::is_directory(root + "Dump/" + kComponent));
}

// The component's folder missing while its log folder holds the component's log: the folder was
// there and went (removed or renamed). It is made anew, and init says it went missing; a first
// start, or one that finds the folder, does not.
TEST_F(UserDataPathTest, AComponentFolderGoneWhileItsLogStaysIsToldAndMadeAnew)
{
    installMaintainFile("log4cxx.properties.benchmark");
    const std::string root = folder_("/Public/Vexa-Orbit Quarta/UserData/");
    const std::string log = root + "Log/" + kComponent + "/" + kComponent + ".txt";
    {
        CUserDataPath first;
        ASSERT_TRUE(first.init(base_, kComponent, 0, 0));
        EXPECT_FALSE(first.componentFolderWentMissing()) << "a first start";
    }
    support::writeFile(log, "");
    fs::remove_all(root + kComponent);
    {
        CUserDataPath emptyLog;
        ASSERT_TRUE(emptyLog.init(base_, kComponent, 0, 0));
        EXPECT_FALSE(emptyLog.componentFolderWentMissing()) << "an empty log holds nothing of an earlier run";
    }
    support::writeFile(log, "a line of an earlier run\n");
    {
        CUserDataPath found;
        ASSERT_TRUE(found.init(base_, kComponent, 0, 0));
        EXPECT_FALSE(found.componentFolderWentMissing());
    }
    fs::rename(root + kComponent, root + kComponent + " renamed");
    CUserDataPath gone;
    ASSERT_TRUE(gone.init(base_, kComponent, 0, 0));
    EXPECT_TRUE(gone.componentFolderWentMissing());
    EXPECT_TRUE(fs::is_directory(gone.dbPath()));
}

TEST_F(UserDataPathTest, ProductAndVersionTypesChooseTheFolder)
{
    struct Case {
        const char* name;
        bool withConfigFile;
        int productType;
        int versionType;
        const char* root;  // below the public folder; nullptr: init refuses
    };
    const Case cases[] = {
        {"Vexa-Orbit Quarta", false, 0, 0, "/Vexa-Orbit Quarta/UserData/"},
        {"Tavu V3 Valsend", false, 1, 3, "/Tavu V3 Valsend/UserData/"},
        {"unknown edition: a sibling of the product folder", false, 0, 4, "/Vexa-Orbit UserData/"},
        {"types from the product configuration file", true, -1, -1, "/Tavu V3 Corvo/UserData/"},
        {"version from the file, product given", true, 0, -1, "/Vexa-Orbit Corvo/UserData/"},
        {"unknown product type", false, 2, 0, nullptr},
        {"no product configuration file", false, -1, 0, nullptr},
    };
    for (const Case& c : cases) {
        support::Folder folder;
        const support::Env publicDir("VS_PUBLIC_USERS_DIR", folder("/Public"));
        fs::create_directories(folder("/install/bin"));
        if (c.withConfigFile) {
            support::writeFile(folder("/install/maintain/Setup.xml.benchmark"),
                               support::readFile(kMaintainFixtures + "Setup.xml.benchmark"));
        }
        CUserDataPath paths;
        EXPECT_EQ(paths.init(folder("/install/bin/../"), kComponent, c.productType, c.versionType), c.root != nullptr)
            << c.name;
        EXPECT_EQ(paths.rootPath(), c.root != nullptr ? folder("/Public") + c.root : "") << c.name;
        if (c.root != nullptr) {
            EXPECT_TRUE(fs::is_directory(paths.componentPath())) << c.name;
        }
    }
}

TEST_F(UserDataPathTest, ProductTypeTwoInTheConfigFileIsRefused)
{
    support::writeFile(folder_("/install/maintain/Setup.xml.benchmark"),
                       "<Configs><ProductType><Value>2</Value></ProductType></Configs>");
    CUserDataPath paths;
    EXPECT_FALSE(paths.init(base_, kComponent, -1, -1));
    EXPECT_EQ(paths.componentPath(), "");
}

TEST_F(UserDataPathTest, OtherDriveRootLiesBesideTheInstallation)
{
    const support::Env homeDrive("HOMEDRIVE", std::string("X:"));
    fs::create_directories(folder_("/drive/suite/app/bin"));
    CUserDataPath paths;
    ASSERT_TRUE(paths.init(folder_("/drive/suite/app/bin/../"), kComponent, 0, 0));
    EXPECT_EQ(paths.rootPath(), folder_("/drive/UserData/")) << "three levels above the program's folder";
    EXPECT_TRUE(fs::is_directory(folder_("/drive/UserData/Capture")));
    EXPECT_FALSE(fs::exists(folder_("/Public")));
    EXPECT_EQ(paths.logPropertiesPath(),
              folder_("/drive/UserData/") + kComponent + "/" + kComponent + ".log4cxx.properties");
}

TEST_F(UserDataPathTest, OtherDriveWithCjkBaseCopiesTheReadyFileAndHandsItsAbsolutePath)
{
    const support::Env homeDrive("HOMEDRIVE", std::string("X:"));
    const std::string base = folder_("/访客/suite/app/bin/../");
    fs::create_directories(folder_("/访客/suite/app/bin"));
    support::writeFile(base + kComponent + ".log4cxx.properties", "log4j.rootLogger=INFO\n");

    CUserDataPath paths;
    ASSERT_TRUE(paths.init(base, kComponent, 0, 0));
    const std::string properties = paths.logPropertiesPath();
    EXPECT_EQ(properties, folder_("/访客/UserData/") + kComponent + "/" + kComponent + ".log4cxx.properties");
    EXPECT_EQ(support::readFile(properties), "log4j.rootLogger=INFO\n");
}

TEST_F(UserDataPathTest, NothingBeforeInit)
{
    CUserDataPath paths;
    EXPECT_EQ(paths.rootPath(), "");
    EXPECT_EQ(paths.componentPath(), "");
    EXPECT_EQ(paths.logPath(), "");
    EXPECT_EQ(paths.dumpPath(), "");
    EXPECT_EQ(paths.importPath(), "");
    EXPECT_EQ(paths.logPropertiesPath(), "");
    EXPECT_FALSE(paths.init(base_, "", 0, 0));
    EXPECT_FALSE(fs::exists("Log")) << "no folder relative to the current one";
}

TEST(ReadWholeFileTest, TrailingLineFeedsAndTheDataFallback)
{
    struct Case {
        const char* name;
        std::optional<std::string> file;  // "DESetup.xml"
        std::optional<std::string> data;  // "DESetup.data" beside it
        bool read;
        const char* content;
    };
    const Case cases[] = {
        {"trailing line feeds are removed", "<x/>\n\n", std::nullopt, true, "<x/>"},
        {"carriage returns stay", "<x/>\r\n", std::nullopt, true, "<x/>\r"},
        {"only line feeds come back unchanged", "\n\n", std::nullopt, true, "\n\n"},
        {"inner line feeds stay", "a\nb\n", std::nullopt, true, "a\nb"},
        {"missing file falls back to .data", std::nullopt, "from data\n", true, "from data"},
        {"empty file falls back to .data", "", "from data", true, "from data"},
        {"the file wins over .data", "from file", "from data", true, "from file"},
        {"neither", std::nullopt, std::nullopt, false, ""},
        {"empty .data", std::nullopt, "", false, ""},
    };
    for (const Case& c : cases) {
        support::Folder folder;
        if (c.file) {
            support::writeFile(folder("/DESetup.xml"), *c.file);
        }
        if (c.data) {
            support::writeFile(folder("/DESetup.data"), *c.data);
        }
        std::string content = "stale";
        EXPECT_EQ(comm_method::readWholeFile(content, folder("/DESetup.xml")), c.read) << c.name;
        if (c.read) {
            EXPECT_EQ(content, c.content) << c.name;
        }
    }

    support::Folder folder;
    support::writeFile(folder("/Setup.xml.data"), "product");
    support::writeFile(folder("/other.txt"), "other");
    std::string content;
    EXPECT_TRUE(comm_method::readWholeFile(content, folder("/Setup.xml.benchmark")));
    EXPECT_EQ(content, "product") << "only the last extension is replaced";
    EXPECT_TRUE(comm_method::readWholeFile(content, folder("/missing.xml"), folder("/other.txt")));
    EXPECT_EQ(content, "other") << "an explicit alternative";
    EXPECT_FALSE(comm_method::readWholeFile(content, "no-separator.xml"));
    EXPECT_FALSE(comm_method::readWholeFile(content, folder())) << "a folder is no file";
}

}  // namespace
