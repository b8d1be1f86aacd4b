// The record registry: keys, creation as the right interface, first registration wins, and
// many threads creating records at once (the RegistryConcurrency suite runs under
// ThreadSanitizer).
#include "JSONStruct/JSONStructFactory.h"
#include "JSONStruct/JsonRecordEngine.h"
#include "JSONStruct/RegistrationRecords.h"
#include "keel/Singleton.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace protocol;

JSONStructFactory& structFactory() { return Keel::CSingleton<JSONStructFactory>::Instance(); }

// Test records for a private registry.
struct Hello : ILPCData {
    std::string who = "nobody";
    const char* name() const override { return "hello"; }
    VS_JSON_RECORD(Hello, VS_FIELD("who", who))
};
VS_JSON_RECORD_DEFINE(Hello);
struct OtherState : IWebsocketData {
    int32_t state = 0;
    VS_JSON_RECORD(OtherState, VS_FIELD("state", state))
};
VS_JSON_RECORD_DEFINE(OtherState);

static_assert(JSONStructFactory::carries<TemplateStateNotifyData>(JSONStructKind::Notify));
static_assert(!JSONStructFactory::carries<TemplateStateNotifyData>(JSONStructKind::Request));
static_assert(JSONStructFactory::carries<Hello>(JSONStructKind::Response));
static_assert(!JSONStructFactory::carries<PermissionItem>(JSONStructKind::Request));

TEST(Registry, KeyIsTheNameFollowedByTheKindInDecimal) {
    EXPECT_EQ(JSONStructFactory::makeKey("getWndHandle", JSONStructKind::Request), "getWndHandle0");
    EXPECT_EQ(JSONStructFactory::makeKey("getWndHandle", JSONStructKind::Response), "getWndHandle1");
    EXPECT_EQ(JSONStructFactory::makeKey("deviceLogin", JSONStructKind::Notify), "deviceLogin2");
    EXPECT_EQ(::JSONStructFactory::makeKey("", ::JSONStructKind::Request), "0");
}

TEST(Registry, CreatesANewDefaultRecordOfTheRegisteredClass) {
    std::unique_ptr<IWebsocketData> first = structFactory().create<IWebsocketData>("templateState", JSONStructKind::Notify);
    std::unique_ptr<IWebsocketData> second = structFactory().create<IWebsocketData>("templateState", JSONStructKind::Notify);
    auto* state = dynamic_cast<TemplateStateNotifyData*>(first.get());
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->state, 0);
    EXPECT_TRUE(state->presentKeys.empty());
    EXPECT_NE(first.get(), second.get());
}

TEST(Registry, UnknownKeysAndOtherInterfacesGiveNull) {
    struct Miss {
        const char* name;
        JSONStructKind kind;
    };
    const Miss misses[] = {
        {"templateState", JSONStructKind::Request},
        {"templateState", JSONStructKind::Response},
        {"TemplateState", JSONStructKind::Notify},  // names are compared exactly
        {"templateState ", JSONStructKind::Notify},
        {"", JSONStructKind::Request},
        {"", JSONStructKind::Notify},
    };
    for (const Miss& m : misses) {
        EXPECT_EQ(structFactory().create<IWebsocketData>(m.name, m.kind), nullptr) << m.name;
        EXPECT_EQ(structFactory().create<ILPCData>(m.name, m.kind), nullptr) << m.name;
    }
    // The key exists, but its record is not an IPC payload.
    EXPECT_EQ(structFactory().create<ILPCData>("templateState", JSONStructKind::Notify), nullptr);
}

TEST(Registry, FirstRegistrationOfAKeyWins) {
    JSONStructFactory local;  // holds the registration table too
    local.registerStruct<OtherState>("templateState", JSONStructKind::Notify);
    local.registerStruct<Hello>("hello", JSONStructKind::Request);
    local.registerStruct<Hello>("hello", JSONStructKind::Response);
    local.registerStruct<OtherState>("hello", JSONStructKind::Request);

    EXPECT_NE(dynamic_cast<TemplateStateNotifyData*>(
                  local.create<IWebsocketData>("templateState", JSONStructKind::Notify).get()),
              nullptr);
    auto hello = local.create<ILPCData>("hello", JSONStructKind::Request);
    ASSERT_NE(hello, nullptr);
    EXPECT_STREQ(hello->name(), "hello");
    EXPECT_EQ(static_cast<Hello*>(hello.get())->who, "nobody");
    EXPECT_EQ(local.create<IWebsocketData>("hello", JSONStructKind::Request), nullptr);

    EXPECT_EQ(local.size(), structFactory().size() + 2);
    EXPECT_EQ(local.size(JSONStructKind::Request), structFactory().size(JSONStructKind::Request) + 1);
    EXPECT_EQ(local.size(JSONStructKind::Response), structFactory().size(JSONStructKind::Response) + 1);
}

TEST(Registry, RecordWithTwoBasesIsCreatedAsEither) {
    JSONStructFactory local;
    local.registerStruct<PermissionItem>("permissionItem", JSONStructKind::Response);
    auto inbound = local.create<IInboundData>("permissionItem", JSONStructKind::Response);
    auto reply = local.create<IReturnData>("permissionItem", JSONStructKind::Response);
    ASSERT_NE(inbound, nullptr);
    ASSERT_NE(reply, nullptr);
    EXPECT_STREQ(inbound->name(), "permissionItem");
    EXPECT_NE(dynamic_cast<PermissionItem*>(reply.get()), nullptr);
    EXPECT_EQ(local.create<ILPCData>("permissionItem", JSONStructKind::Response), nullptr);
}

// Many threads reach the registry at once, the first use among them in a run of this suite
// alone: all get the same instance and create and fill records of their own.
TEST(RegistryConcurrency, ManyThreadsCreateRecordsAtOnce) {
    constexpr int kThreads = 16;
    constexpr int kRecordsEach = 200;
    std::atomic<int> waiting{kThreads};
    std::vector<const JSONStructFactory*> seen(kThreads, nullptr);
    std::vector<int> good(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            waiting.fetch_sub(1);
            while (waiting.load() > 0) {
                std::this_thread::yield();
            }
            const JSONStructFactory& factory = Keel::CSingleton<JSONStructFactory>::Instance();
            seen[t] = &factory;
            cJSON* node = cJSON_CreateObject();
            cJSON_AddNumberToObject(node, "state", t);
            for (int i = 0; i < kRecordsEach; ++i) {
                auto record = factory.create<IWebsocketData>("templateState", JSONStructKind::Notify);
                const bool stray = factory.create<IWebsocketData>("noSuchType", JSONStructKind::Notify) != nullptr;
                if (record && !stray) {
                    record->Parse(node);
                    if (static_cast<TemplateStateNotifyData*>(record.get())->state == t) {
                        ++good[t];
                    }
                }
            }
            cJSON_Delete(node);
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(seen[t], &structFactory()) << "thread " << t;
        EXPECT_EQ(good[t], kRecordsEach) << "thread " << t;
    }
}

}  // namespace
