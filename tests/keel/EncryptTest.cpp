#include "keel/Encrypt.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace Encrypt = Keel::Encrypt;

namespace {

std::string FromHex(const std::string& hex)
{
    std::string bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    }
    return bytes;
}

std::string ToHex(const unsigned char* data, size_t size)
{
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (size_t i = 0; i < size; ++i) {
        hex += digits[data[i] >> 4];
        hex += digits[data[i] & 15];
    }
    return hex;
}

// Restores the process-wide parameters that a test changed.
class EncryptTest : public ::testing::Test {
protected:
    void SetUp() override { saved_ = Encrypt::GetAESParams(); }
    void TearDown() override { Encrypt::SetAESParams(saved_); }

private:
    Encrypt::AESParams saved_;
};

TEST(Sha256Test, RoundsHashTheDigestOfTheRoundBefore)
{
    struct Case {
        const char* name;
        int rounds;
        const char* digest;
    };
    const Case cases[] = {
        {"one round is plain SHA-256", 1, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"two rounds hash the 32-byte digest", 2, "4f8b42c22dd3729b519ba6f68d2da7cc5b2d606d05daed5ad5128cc03e6c6358"},
        {"one hundred rounds", 100, "45b9d3cf77ffa0063dc37b84bcb3db9cef42eac523ec3f6a3ead7e40d2c4776b"},
    };
    for (const Case& c : cases) {
        unsigned char out[Encrypt::kSha256Size] = {};
        ASSERT_TRUE(Encrypt::Sha256(out, "abc", c.rounds)) << c.name;
        EXPECT_EQ(ToHex(out, sizeof out), c.digest) << c.name;
    }
    unsigned char untouched[Encrypt::kSha256Size] = {};
    EXPECT_FALSE(Encrypt::Sha256(untouched, "abc", 0));
    EXPECT_EQ(ToHex(untouched, sizeof untouched), std::string(64, '0'));
}

TEST(Base64Test, StandardAlphabetWithPadding)
{
    struct Case {
        const char* plain;
        const char* encoded;
    };
    const Case cases[] = {{"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
                          {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}, {"\xfb\xff", "+/8="}};
    for (const Case& c : cases) {
        std::string encoded;
        ASSERT_TRUE(Encrypt::Base64Encode(encoded, c.plain));
        EXPECT_EQ(encoded, c.encoded);
        std::string decoded = "stale";
        ASSERT_TRUE(Encrypt::Base64Decode(decoded, c.encoded)) << c.encoded;
        EXPECT_EQ(decoded, c.plain);
    }
    const unsigned char bytes[] = {0, 1, 2, 0xFF};
    std::string encoded;
    ASSERT_TRUE(Encrypt::Base64EncodeEx(encoded, bytes, sizeof bytes));
    EXPECT_EQ(encoded, "AAEC/w==");
}

TEST(Base64Test, DecodeSkipsLineBreaksAndRefusesAnythingElse)
{
    std::string decoded;
    ASSERT_TRUE(Encrypt::Base64Decode(decoded, "Zm9v\r\nYmFy\n"));
    EXPECT_EQ(decoded, "foobar");

    for (const char* bad : {"Zm9", "Zm=v", "Zm9v!A==", "====", "Zg===", "Zm9vYmFy-"}) {
        decoded = "stale";
        EXPECT_FALSE(Encrypt::Base64Decode(decoded, bad)) << bad;
        EXPECT_TRUE(decoded.empty()) << bad;
    }
}

TEST_F(EncryptTest, CbcMatchesTheStandardVectorsAndPadsWithPkcs7)
{
    // NIST SP 800-38A, F.2.1 (AES-128) and F.2.5 (AES-256), first block.
    struct Case {
        const char* name;
        const char* keyHex;
        const char* firstBlockHex;
    };
    const Case cases[] = {
        {"AES-128", "2b7e151628aed2a6abf7158809cf4f3c", "7649abac8119b246cee98e9b12e9197d"},
        {"AES-256", "603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4",
         "f58c4c04d6e5f1ba779eabfb5f7bfbd6"},
    };
    const std::string plain = FromHex("6bc1bee22e409f96e93d7e117393172a");
    for (const Case& c : cases) {
        const Encrypt::CAESParamsSetRAII params({FromHex(c.keyHex), FromHex("000102030405060708090a0b0c0d0e0f")});
        std::string base64;
        ASSERT_TRUE(Encrypt::AESBase64Encode(base64, plain)) << c.name;
        std::string cipherText;
        ASSERT_TRUE(Encrypt::Base64Decode(cipherText, base64));
        ASSERT_EQ(cipherText.size(), 32u) << c.name << ": a whole block of padding follows a full block";
        EXPECT_EQ(ToHex(reinterpret_cast<const unsigned char*>(cipherText.data()), 16), c.firstBlockHex) << c.name;
        std::string back;
        ASSERT_TRUE(Encrypt::AESBase64Decode(back, base64));
        EXPECT_EQ(back, plain);
    }
}

TEST_F(EncryptTest, RoundTripsEveryLengthAndKeySize)
{
    for (const size_t keySize : {16u, 24u, 32u}) {
        const Encrypt::CAESParamsSetRAII params({std::string(keySize, 'k'), "0123456789abcdef"});
        for (const size_t length : {0u, 1u, 15u, 16u, 17u, 1000u}) {
            const std::string plain(length, 'p');
            std::string base64;
            std::string back;
            ASSERT_TRUE(Encrypt::AESBase64Encode(base64, plain));
            ASSERT_TRUE(Encrypt::AESBase64Decode(back, base64));
            EXPECT_EQ(back, plain) << keySize << "-byte key, " << length << " bytes";
        }
    }
}

TEST_F(EncryptTest, WrongKeyOrDamagedTextFailsWithEmptyOutput)
{
    std::string base64;
    {
        const Encrypt::CAESParamsSetRAII params({"8613tbnorazelpki", "2013580241302580"});
        ASSERT_TRUE(Encrypt::AESBase64Encode(base64, "<DESetup><Segments/></DESetup>"));
    }
    std::string out = "stale";
    {
        const Encrypt::CAESParamsSetRAII params({"another-16-bytes", "2013580241302580"});
        EXPECT_FALSE(Encrypt::AESBase64Decode(out, base64));
        EXPECT_TRUE(out.empty());
    }
    const Encrypt::CAESParamsSetRAII params({"8613tbnorazelpki", "2013580241302580"});
    out = "stale";
    EXPECT_FALSE(Encrypt::AESBase64Decode(out, base64.substr(0, base64.size() - 4))) << "a cut-off last block";
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(Encrypt::AESBase64Decode(out, "not base64!"));
}

TEST_F(EncryptTest, UnusableParametersAreRefused)
{
    ASSERT_TRUE(Encrypt::SetAESParams({"8613tbnorazelpki", "2013580241302580"}));
    for (const Encrypt::AESParams& bad : {Encrypt::AESParams{}, Encrypt::AESParams{"short", "2013580241302580"},
                                          Encrypt::AESParams{"8613tbnorazelpki", "15-bytes-only.."}}) {
        EXPECT_FALSE(Encrypt::IsUsableAESParams(bad));
        EXPECT_FALSE(Encrypt::SetAESParams(bad));
        EXPECT_EQ(Encrypt::GetAESParams().key, "8613tbnorazelpki") << "a refused set changes nothing";

        const Encrypt::CAESParamsSetRAII params(bad);
        std::string out = "stale";
        EXPECT_FALSE(Encrypt::AESBase64Encode(out, "text"));
        EXPECT_TRUE(out.empty());
    }
}

TEST_F(EncryptTest, ScopedParametersNestAndStayOnTheirThread)
{
    ASSERT_TRUE(Encrypt::SetAESParams({"process-key-16by", "process-iv-16byt"}));
    {
        const Encrypt::CAESParamsSetRAII outer({"outer-key-16byte", "outer-iv-16bytes"});
        {
            const Encrypt::CAESParamsSetRAII inner({"inner-key-16byte", "inner-iv-16bytes"});
            EXPECT_EQ(Encrypt::GetAESParams().key, "inner-key-16byte");

            std::string seenByOtherThread;
            std::thread other([&] { seenByOtherThread = Encrypt::GetAESParams().key; });
            other.join();
            EXPECT_EQ(seenByOtherThread, "process-key-16by");
        }
        EXPECT_EQ(Encrypt::GetAESParams().key, "outer-key-16byte");
    }
    EXPECT_EQ(Encrypt::GetAESParams().key, "process-key-16by");
    EXPECT_EQ(Encrypt::GetAESParams().iv, "process-iv-16byt");
}

}  // namespace
