// The per-thread field transforms of the person records.
#include "JSONStruct/PersonRecords.h"
#include "JSONStruct/PersonnelCommon.h"

#include "protocol/RecordText.h"

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace protocol::personnelcommon;

std::string stripTag(const std::string& text) {
    return text.rfind("enc:", 0) == 0 ? text.substr(4) : "<not encoded>" + text;
}
std::string addTag(const std::string& text) { return "enc:" + text; }

// With a transform pair on this thread, exactly the five person fields are decoded when read
// and encoded when written; other strings pass untouched.
TEST(PersonnelTransform, FiveFieldsPassThroughTheCallingThreadsTransforms) {
    const auto decode = installFieldTransformForTest(FieldTable::Decode, stripTag);
    const auto encode = installFieldTransformForTest(FieldTable::Encode, addTag);

    recordtest::Json root = recordtest::parseJson(
        R"({"basic":{"name":"enc:Bo","email":"enc:e","phone":"enc:p","remark":"enc:r"},)"
        R"("accesscontrol":{"password":"enc:pw"},"addition":{"address":"enc:a","credentialsNo":"enc:c","post":"enc:x"}})");
    PersonnelResp person(root.get());
    EXPECT_EQ(person.basic.email, "e");
    EXPECT_EQ(person.basic.phone, "p");
    EXPECT_EQ(person.accesscontrol.password, "pw");
    EXPECT_EQ(person.addition.address, "a");
    EXPECT_EQ(person.addition.credentialsNo, "c");
    EXPECT_EQ(person.basic.personName, "enc:Bo");
    EXPECT_EQ(person.basic.remark, "enc:r");
    EXPECT_EQ(person.addition.post, "enc:x");

    Basic basic;
    basic.email = "e";  // phone stays empty: not written, encoded or not
    EXPECT_EQ(recordtest::printed(basic),
              R"({"guid":"","orgGUID":"","name":"","gender":1,"sn":"","email":"enc:e",)"
              R"("effectiveTime":"","expireTime":""})");
    Accesscontrol access;
    access.password = "pw";
    EXPECT_NE(recordtest::printed(access).find(R"("password":"enc:pw")"), std::string::npos);
}

TEST(PersonnelTransform, NoneInstalledOrReleasedGivesTheTextUnchanged) {
    EXPECT_EQ(decodeField("a b"), "a b");
    EXPECT_EQ(encodeField(""), "");
    {
        const auto handle = installFieldTransformForTest(FieldTable::Decode, addTag);
        EXPECT_EQ(decodeField("x"), "enc:x");
        EXPECT_EQ(encodeField("x"), "x");  // the other table is untouched
    }
    EXPECT_EQ(decodeField("x"), "x");
    EXPECT_EQ(fieldTransformEntriesForTest(FieldTable::Decode), 0u);  // pruned by that lookup
}

// Runs under ThreadSanitizer too.
TEST(PersonnelTransformConcurrency, InstalledTransformAppliesToItsThreadOnly) {
    std::promise<void> installed;
    std::promise<void> looked;
    std::string seenByOwner;
    std::string seenByOther;
    std::string seenByOwnerAfter;

    std::thread owner([&] {
        const auto handle = installFieldTransformForTest(FieldTable::Decode, addTag);
        seenByOwner = decodeField("x");
        installed.set_value();
        looked.get_future().wait();  // the other thread has looked up meanwhile
        seenByOwnerAfter = decodeField("x");
    });
    std::thread other([&] {
        installed.get_future().wait();
        seenByOther = decodeField("x");
        looked.set_value();
    });
    owner.join();
    other.join();

    EXPECT_EQ(seenByOwner, "enc:x");
    EXPECT_EQ(seenByOther, "x");
    EXPECT_EQ(seenByOwnerAfter, "enc:x");  // the other thread's lookup left the running owner's entry
    EXPECT_EQ(decodeField("x"), "x");
}

// Entries of finished threads go at the next lookup, even while their transforms are still
// held, and a new thread (which may get a finished thread's id) sees none of them.
TEST(PersonnelTransformConcurrency, EntriesOfFinishedThreadsAreDropped) {
    decodeField("");  // drops what earlier tests left
    const std::size_t before = fieldTransformEntriesForTest(FieldTable::Decode);

    std::mutex mutex;
    std::vector<std::shared_ptr<const FieldTransform>> handles;
    std::vector<std::thread> threads;
    for (int i = 0; i < 100; ++i) {
        threads.emplace_back([&] {
            auto handle = installFieldTransformForTest(FieldTable::Decode, addTag);
            EXPECT_EQ(decodeField("x"), "enc:x");
            std::lock_guard<std::mutex> lock(mutex);
            handles.push_back(std::move(handle));
        });
    }
    for (std::thread& t : threads) {
        t.join();
    }
    EXPECT_GT(fieldTransformEntriesForTest(FieldTable::Decode), before);

    EXPECT_EQ(decodeField("x"), "x");
    EXPECT_EQ(fieldTransformEntriesForTest(FieldTable::Decode), before);

    std::string seenByLater;
    std::thread later([&] { seenByLater = decodeField("x"); });
    later.join();
    EXPECT_EQ(seenByLater, "x");
}

}  // namespace
