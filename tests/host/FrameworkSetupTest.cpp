#include "host/FrameworkSetup.h"

#include <filesystem>
#include <fstream>
#include <optional>

#include <gtest/gtest.h>

#include "CommonMethod/DataEncryptionConfig.h"
#include "HostTestKit.h"
#include "support/ScratchFolder.h"

namespace {

namespace fs = std::filesystem;
using frameworkhost::ensureSetupFile;
using frameworkhost::FrameworkPaths;
using frameworkhost::prepareFrameworkPaths;

class FrameworkSetup : public ::testing::Test {
protected:
    std::string baseDir() const { return installation_.dir() + "/bin/../"; }

    hosttest::Installation installation_;
    support::Env users_{"VS_PUBLIC_USERS_DIR", installation_.usersDir()};
};

TEST_F(FrameworkSetup, MakesAnOwnerOnlySetUpFileThatTheComponentsCanRead)
{
    FrameworkPaths paths;
    ASSERT_TRUE(prepareFrameworkPaths(baseDir(), paths));
    EXPECT_EQ(paths.setupFile, paths.root + "Framework.S/DESetup.xml");
    EXPECT_EQ(paths.root.rfind(installation_.usersDir() + "/", 0), 0u) << paths.root;

    bool created = false;
    ASSERT_TRUE(ensureSetupFile(paths.setupFile, created));
    EXPECT_TRUE(created);
    EXPECT_EQ(support::permissions(paths.setupFile), 0600u);
    EXPECT_EQ(support::permissions(paths.root + "Framework.S"), 0700u);

    comm_method::CDataEncryptionConfig config;
    ASSERT_TRUE(config.loadConfig(paths.setupFile));
    EXPECT_FALSE(config.databaseKey().empty());
    const std::string document = config.decryptionXML(paths.setupFile);
    for (int i = 1; i <= 4; ++i) {
        EXPECT_NE(document.find("<Segment" + std::to_string(i) + ">"), std::string::npos) << document;
    }

    // A second start keeps the file, and with it the database key.
    const std::string before = support::readFile(paths.setupFile);
    ASSERT_TRUE(ensureSetupFile(paths.setupFile, created));
    EXPECT_FALSE(created);
    EXPECT_EQ(support::readFile(paths.setupFile), before);
}

TEST_F(FrameworkSetup, EachNewFileGetsItsOwnSegmentsAndAStandInFileIsLeftAlone)
{
    FrameworkPaths paths;
    ASSERT_TRUE(prepareFrameworkPaths(baseDir(), paths));
    bool created = false;
    ASSERT_TRUE(ensureSetupFile(paths.setupFile, created));
    comm_method::CDataEncryptionConfig first;
    ASSERT_TRUE(first.loadConfig(paths.setupFile));
    fs::remove(paths.setupFile);
    ASSERT_TRUE(ensureSetupFile(paths.setupFile, created));
    comm_method::CDataEncryptionConfig second;
    ASSERT_TRUE(second.loadConfig(paths.setupFile));
    EXPECT_NE(first.databaseKey(), second.databaseKey());

    fs::remove(paths.setupFile);
    std::ofstream(paths.root + "Framework.S/DESetup.data") << "kept";
    ASSERT_TRUE(ensureSetupFile(paths.setupFile, created));
    EXPECT_FALSE(created);
    EXPECT_FALSE(fs::exists(paths.setupFile));
}

TEST_F(FrameworkSetup, WithoutTheProductConfigurationThereIsNoRoot)
{
    FrameworkPaths paths;
    EXPECT_FALSE(prepareFrameworkPaths(installation_.markersDir() + "/", paths));
}

}  // namespace
