// The four envelopes and the text form of error codes: exact formatted texts (tabs, member order,
// "data" only with a payload), reading with and without a payload, and the log lines of bad texts.
#include "JSONStruct/ErrorCodeText.h"
#include "JSONStruct/HTTP.h"
#include "JSONStruct/JsonRecordEngine.h"
#include "JSONStruct/LPC.h"
#include "JSONStruct/RegistrationRecords.h"
#include "JSONStruct/WebSocket.h"
#include "keel/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using Keel::Error::ErrorCode;
using Keel::LogLevel;
using namespace protocol;

// An IPC payload that names its method.
struct Ping : ILPCData {
    std::string text;
    int32_t n = 0;
    const char* name() const override { return "ping"; }
    VS_JSON_RECORD(Ping, VS_FIELD("text", text), VS_FIELD("n", n))
};
VS_JSON_RECORD_DEFINE(Ping);

// Reply data whose object cannot be built.
struct Unwritable : IReturnData {
    void Parse(const cJSON*) override {}
    cJSON* ToJson() const override { return nullptr; }
};

TEST(Envelope, GoldenTexts) {
    LPCRequestData emptyRequest;
    EXPECT_EQ(emptyRequest.ToJson(), "{\n\t\"method\":\t\"\"\n}");

    auto ping = std::make_shared<Ping>();
    ping->text = "hi";
    ping->n = 3;
    LPCRequestData request(ping);
    EXPECT_EQ(request.method, "ping");
    EXPECT_EQ(request.ToJson(),
              "{\n\t\"method\":\t\"ping\",\n\t\"data\":\t{\n\t\t\"text\":\t\"hi\",\n\t\t\"n\":\t3\n\t}\n}");

    LPCResponseData response(ping);
    response.error = ErrorCode(2, -7);
    EXPECT_EQ(response.ToJson(),
              "{\n\t\"errorCode\":\t2,\n\t\"errorModule\":\t-7,\n\t\"method\":\t\"ping\",\n"
              "\t\"data\":\t{\n\t\t\"text\":\t\"hi\",\n\t\t\"n\":\t3\n\t}\n}");
    EXPECT_EQ(LPCResponseData().ToJson(),
              "{\n\t\"errorCode\":\t0,\n\t\"errorModule\":\t0,\n\t\"method\":\t\"\"\n}");

    auto state = std::make_shared<TemplateStateNotifyData>();
    state->state = 1;
    WebSocketNotifyData notify(state);
    EXPECT_EQ(notify.type, "");  // the sender fills guid and type
    notify.guid = "0123456789ABCDEF0123456789ABCDEF";
    notify.type = state->name();
    EXPECT_EQ(notify.ToJson(),
              "{\n\t\"guid\":\t\"0123456789ABCDEF0123456789ABCDEF\",\n\t\"type\":\t\"templateState\",\n"
              "\t\"data\":\t{\n\t\t\"state\":\t1\n\t}\n}");
    EXPECT_EQ(WebSocketNotifyData().ToJson(), "{\n\t\"guid\":\t\"\",\n\t\"type\":\t\"\"\n}");

    auto rsp = std::make_shared<TemplateTestRspData>();
    rsp->templateTestRsp.test = "x";
    ReturnData reply(rsp);
    reply.code = ErrorCode(31, 7);
    reply.msg = "Parse Json Failed.";
    EXPECT_EQ(reply.ToJson(),
              "{\n\t\"code\":\t\"31-7\",\n\t\"msg\":\t\"Parse Json Failed.\",\n"
              "\t\"data\":\t{\n\t\t\"templateTestRsp\":\t{\n\t\t\t\"test\":\t\"x\"\n\t\t}\n\t}\n}");

    const std::string bare = "{\n\t\"code\":\t\"0-0\",\n\t\"msg\":\t\"\"\n}";
    EXPECT_EQ(ReturnData().ToJson(), bare);
    EXPECT_EQ(ReturnData(std::make_shared<Unwritable>()).ToJson(), bare);
}

TEST(Envelope, NotificationCreatesItsPayloadThroughTheRegistry) {
    WebSocketNotifyData known;
    ASSERT_TRUE(known.Parse(R"({"guid":"g1","TYPE":"templateState","data":{"state":7}})"));
    EXPECT_EQ(known.guid, "g1");
    EXPECT_EQ(known.type, "templateState");
    auto* state = dynamic_cast<TemplateStateNotifyData*>(known.data.get());
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->state, 7);

    WebSocketNotifyData unknown;
    EXPECT_TRUE(unknown.Parse(R"({"guid":"g2","type":"noSuchType","data":{"state":7}})"));
    EXPECT_EQ(unknown.type, "noSuchType");
    EXPECT_EQ(unknown.data, nullptr);

    WebSocketNotifyData withoutData;
    EXPECT_TRUE(withoutData.Parse(R"({"type":"templateState"})"));
    EXPECT_EQ(withoutData.data, nullptr);
}

TEST(Envelope, RequestParsesIntoTheGivenPayloadWhateverTheMethod) {
    auto ping = std::make_shared<Ping>();
    LPCRequestData request(ping);
    ASSERT_TRUE(request.Parse(R"({"METHOD":"somethingElse","data":{"text":"t","n":4}})"));
    EXPECT_EQ(request.method, "somethingElse");
    EXPECT_EQ(request.data, ping);
    EXPECT_EQ(ping->text, "t");
    EXPECT_EQ(ping->n, 4);

    LPCRequestData unknown;
    EXPECT_TRUE(unknown.Parse(R"({"method":"noSuchMethod","data":{"a":1}})"));
    EXPECT_EQ(unknown.method, "noSuchMethod");
    EXPECT_EQ(unknown.data, nullptr);

    // A method of another type reads as "", and a missing one keeps the member.
    LPCRequestData numbered;
    numbered.method = "kept";
    EXPECT_TRUE(numbered.Parse(R"({"data":{}})"));
    EXPECT_EQ(numbered.method, "kept");
    EXPECT_TRUE(numbered.Parse(R"({"method":5})"));
    EXPECT_EQ(numbered.method, "");
}

TEST(Envelope, ReplyReadsCodeMessageAndTheGivenPayload) {
    auto rsp = std::make_shared<TemplateTestRspData>();
    ReturnData reply(rsp);
    ASSERT_TRUE(reply.Parse(R"({"Code":"3-12","msg":"ok","data":{"templateTestRsp":{"test":"t"}}})"));
    EXPECT_EQ(reply.code, ErrorCode(3, 12));
    EXPECT_EQ(reply.msg, "ok");
    EXPECT_EQ(rsp->templateTestRsp.test, "t");

    ReturnData noPayload;
    EXPECT_TRUE(noPayload.Parse(R"({"code":"0-0","data":{"x":1}})"));
    EXPECT_EQ(noPayload.data, nullptr);

    Keel::LogCapture log;
    ReturnData numeric;
    numeric.code = ErrorCode(5, 5);
    EXPECT_TRUE(numeric.Parse(R"({"code":12})"));
    EXPECT_EQ(numeric.code, ErrorCode(0, 0));
    EXPECT_TRUE(log.has(LogLevel::Error, "Invalid return code. code: []."));
}

// Whether envelope E's Parse of text gave true or changed the member M.
template <class E, std::string E::*M>
bool acceptedOrChanged(const std::string& text) {
    E envelope;
    envelope.*M = "before";
    const bool accepted = envelope.Parse(text);
    return accepted || envelope.*M != "before";
}

// Every envelope's Parse: an empty text is refused silently, a text that is not JSON with the
// log line, and in both cases nothing changes.
TEST(Envelope, EmptyAndMalformedTexts) {
    struct Reader {
        const char* name;
        bool (*acceptedOrChanged)(const std::string&);
    };
    const Reader readers[] = {
        {"LPCRequestData", &acceptedOrChanged<LPCRequestData, &LPCRequestData::method>},
        {"WebSocketNotifyData", &acceptedOrChanged<WebSocketNotifyData, &WebSocketNotifyData::type>},
        {"ReturnData", &acceptedOrChanged<ReturnData, &ReturnData::msg>},
    };
    for (const Reader& reader : readers) {
        SCOPED_TRACE(reader.name);
        Keel::LogCapture log;
        EXPECT_FALSE(reader.acceptedOrChanged(""));
        EXPECT_TRUE(log.records().empty());

        EXPECT_FALSE(reader.acceptedOrChanged("{"));
        EXPECT_TRUE(log.has(LogLevel::Error, "Failed to cJSON_Parse( [{] ). Error info: []."));
        log.clear();

        // The text reaches the log only as its masked excerpt.
        EXPECT_FALSE(reader.acceptedOrChanged(R"({"method":"checkPassword","password":"hunter2" oops})"));
        EXPECT_TRUE(log.has(LogLevel::Error,
                            R"(Failed to cJSON_Parse( [{"method":"checkPassword","password":"***" oops}] ). )"
                            R"(Error info: [oops}].)"));
    }
}

struct CodeCase {
    const char* text;
    ErrorCode code;
    bool logged;
};

TEST(ErrorCodeText, TextToCode) {
    const CodeCase cases[] = {
        {"0-0", {0, 0}, false},
        {"3-12", {3, 12}, false},
        {"2-7", {2, 7}, false},
        {"-2-7", {2, 7}, false},   // empty pieces are dropped
        {"2--7", {2, 7}, false},
        {"2-7-", {2, 7}, false},
        {"-1-5", {1, 5}, false},   // so a negative number does not read back
        {"-1--5", {1, 5}, false},
        {" 4-5x", {4, 5}, false},  // each piece read as a leading integer
        {"x-y", {0, 0}, false},
        {"abc", {0, 0}, true},
        {"1-2-3", {0, 0}, true},
        {"", {0, 0}, true},
    };
    for (const CodeCase& c : cases) {
        SCOPED_TRACE(c.text);
        Keel::LogCapture log;
        EXPECT_EQ(Str2ErrorCode(c.text), c.code);
        const std::string line = std::string("Invalid return code. code: [") + c.text + "].";
        EXPECT_EQ(log.has(LogLevel::Error, line), c.logged);
        EXPECT_EQ(log.records().size(), c.logged ? 1u : 0u);
    }
}

TEST(ErrorCodeText, CodeToText) {
    const std::pair<ErrorCode, const char*> cases[] = {
        {{0, 0}, "0-0"}, {{2, 7}, "2-7"}, {{-1, 5}, "-1-5"}, {{-1, -5}, "-1--5"},
        {{2147483647, -2147483647 - 1}, "2147483647--2147483648"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ErrorCode2Str(c.first), c.second);
        EXPECT_EQ(::ErrorCode2Str(c.first), c.second);  // also named without a namespace
    }
}

}  // namespace
