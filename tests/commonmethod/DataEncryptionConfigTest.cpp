#include "CommonMethod/DataEncryptionConfig.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/ScratchFolder.h"
#include "keel/Encrypt.h"
#include "keel/LogCapture.h"

namespace {

using comm_method::CDataEncryptionConfig;

const char kSegments[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<DESetup><Segments><Segment1>alpha</Segment1><Segment2>beta</Segment2>"
    "<Segment3>gamma</Segment3><Segment4>delta</Segment4></Segments></DESetup>\n";
// Base64(bytes 16..31 of 100 rounds of SHA-256 over "alphabeta" + bytes 0..15 of the same over
// "gammadelta"), worked out independently of the code under test.
const char kSegmentsKey[] = "YSdlzp2MgLAei3gwEC0DX92pFKPZhSbb74VXOZa2Fuc=";
const char kEmptySegmentsKey[] = "fby1+HmYnZHejO2YeM257Mo8ncuzqi2LofE6edfm9Yw=";

// A set-up file as the framework writes it: the XML text encrypted with the set-up file's
// parameters, in Base64.
std::string encryptSetup(const std::string& xml)
{
    const Keel::Encrypt::CAESParamsSetRAII params(comm_method::setupFileAESParams());
    std::string base64;
    EXPECT_TRUE(Keel::Encrypt::AESBase64Encode(base64, xml));
    return base64;
}

// Every setting at its default, whatever the environment says.
class DataEncryptionConfigTest : public ::testing::Test {
protected:
    support::Env setupKey_{"VS_SETUP_AES_KEY", std::nullopt};
    support::Env setupIv_{"VS_SETUP_AES_IV", std::nullopt};
    support::Env databaseKey_{"VS_DB_AES_KEY", std::nullopt};
    support::Env databaseIv_{"VS_DB_AES_IV", std::nullopt};
    support::Folder folder_;
};

TEST_F(DataEncryptionConfigTest, SetupFileGivesAStableKeyAndTheDatabaseParameters)
{
    const std::string path = folder_("/Framework.S/DESetup.xml");
    support::writeFile(path, encryptSetup(kSegments) + "\n");

    CDataEncryptionConfig first;
    ASSERT_TRUE(first.loadConfig(path));
    EXPECT_EQ(first.databaseKey(), kSegmentsKey);
    EXPECT_EQ(first.aesParams().key, "8613tbnorazelpki");
    EXPECT_EQ(first.aesParams().iv, "2013580241302580");

    CDataEncryptionConfig second;
    ASSERT_TRUE(second.loadConfig(path));
    EXPECT_EQ(second.databaseKey(), first.databaseKey());
    EXPECT_EQ(second.decryptionXML(path), kSegments);
}

TEST_F(DataEncryptionConfigTest, EmptyOrMissingSegmentsStillGiveAKey)
{
    for (const char* xml : {"<DESetup><Segments><Segment1/><Segment2/><Segment3/><Segment4/></Segments></DESetup>",
                            "<DESetup/>"}) {
        support::writeFile(folder_("/DESetup.xml"), encryptSetup(xml));
        CDataEncryptionConfig config;
        ASSERT_TRUE(config.loadConfig(folder_("/DESetup.xml"))) << xml;
        EXPECT_EQ(config.databaseKey(), kEmptySegmentsKey) << xml;
    }
}

TEST_F(DataEncryptionConfigTest, DataFileStandsInForAMissingSetupFile)
{
    support::writeFile(folder_("/Backup/Import/DESetup.data"), encryptSetup(kSegments));
    CDataEncryptionConfig config;
    ASSERT_TRUE(config.loadConfig(folder_("/Backup/Import/DESetup.xml")));
    EXPECT_EQ(config.databaseKey(), kSegmentsKey);
}

TEST_F(DataEncryptionConfigTest, UnusableFilesFailAndLeaveTheKeyEmpty)
{
    std::string tampered = encryptSetup(kSegments);
    tampered[tampered.size() - 6] = tampered[tampered.size() - 6] == 'A' ? 'B' : 'A';  // inside the last block
    struct Case {
        const char* name;
        std::optional<std::string> content;
        std::vector<std::string> errors;  // %s: the path
    };
    const Case cases[] = {
        {"missing", std::nullopt, {"Failed to read xml file [%s].", "Faild to decryption config file [%s]."}},
        {"empty", std::string(), {"Failed to read xml file [%s].", "Faild to decryption config file [%s]."}},
        {"tampered", tampered, {"Failed to read xml file [%s].", "Faild to decryption config file [%s]."}},
        {"not Base64", std::string("<DESetup/>"),
         {"Failed to read xml file [%s].", "Faild to decryption config file [%s]."}},
        {"encrypted text that is not XML", encryptSetup("DESetup without tags"), {"Faild to load config file [%s]."}},
    };
    for (const Case& c : cases) {
        support::Folder folder;
        const std::string path = folder("/DESetup.xml");
        if (c.content) {
            support::writeFile(path, *c.content);
        }
        Keel::LogCapture capture;
        CDataEncryptionConfig config;
        EXPECT_FALSE(config.loadConfig(path)) << c.name;
        EXPECT_EQ(config.databaseKey(), "") << c.name;
        EXPECT_EQ(config.aesParams().key, "") << c.name;
        for (const std::string& error : c.errors) {
            const std::string line = error.substr(0, error.find("%s")) + path + error.substr(error.find("%s") + 2);
            EXPECT_TRUE(capture.has(Keel::LogLevel::Error, line)) << c.name << ": " << line;
        }
    }
}

TEST_F(DataEncryptionConfigTest, KeysAndVectorsAreSettings)
{
    const std::string path = folder_("/DESetup.xml");
    support::writeFile(path, encryptSetup(kSegments));
    {
        const support::Env databaseKey("VS_DB_AES_KEY", std::string("0123456789abcdef"));
        const support::Env databaseIv("VS_DB_AES_IV", std::string("fedcba9876543210"));
        CDataEncryptionConfig config;
        ASSERT_TRUE(config.loadConfig(path));
        EXPECT_EQ(config.aesParams().key, "0123456789abcdef");
        EXPECT_EQ(config.aesParams().iv, "fedcba9876543210");
    }
    {
        const support::Env setupKey("VS_SETUP_AES_KEY", std::string("another-key-of-32-bytes-length!!"));
        CDataEncryptionConfig config;
        EXPECT_FALSE(config.loadConfig(path)) << "a file made under another key";
        support::writeFile(path, encryptSetup(kSegments));
        EXPECT_TRUE(config.loadConfig(path)) << "made and read under the same setting";
    }
}

TEST_F(DataEncryptionConfigTest, NoSecretReachesTheLog)
{
    Keel::LogCapture capture;
    const std::string path = folder_("/DESetup.xml");
    support::writeFile(path, encryptSetup(kSegments));
    CDataEncryptionConfig good;
    ASSERT_TRUE(good.loadConfig(path));
    support::writeFile(folder_("/bad.xml"), encryptSetup("not xml"));
    CDataEncryptionConfig bad;
    EXPECT_FALSE(bad.loadConfig(folder_("/bad.xml")));

    const Keel::Encrypt::AESParams file = comm_method::setupFileAESParams();
    const Keel::Encrypt::AESParams database = comm_method::databaseAESParams();
    ASSERT_FALSE(capture.records().empty());
    for (const Keel::LogRecord& record : capture.records()) {
        for (const std::string& secret : {file.key, file.iv, database.key, database.iv, good.databaseKey()}) {
            EXPECT_EQ(record.message.find(secret), std::string::npos) << record.message;
        }
    }
}

}  // namespace
