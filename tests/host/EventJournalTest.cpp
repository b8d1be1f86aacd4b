#include "host/EventJournal.h"
#include "host/HostViews.h"
#include "JSONStruct/JsonText.h"

#include <gtest/gtest.h>

namespace {

using frameworkhost::CEventJournal;
using frameworkhost::EventKind;
using frameworkhost::HostEvent;
using frameworkhost::journalExcerpt;
using frameworkhost::kJournalBodyBytes;
using frameworkhost::kJournalCapacity;

TEST(EventJournal, KeepsABoundedExcerptCutAtACharacterBoundary)
{
    EXPECT_EQ(journalExcerpt("{\"a\": 1}"), "{\"a\": 1}");
    const std::string exact(kJournalBodyBytes, 'x');
    EXPECT_EQ(journalExcerpt(exact), exact);

    // "é" (two bytes) straddles the limit: it is left out whole.
    const std::string text = std::string(kJournalBodyBytes - 1, 'x') + "\xC3\xA9" + "tail";
    EXPECT_EQ(journalExcerpt(text),
              std::string(kJournalBodyBytes - 1, 'x') + "...(" + std::to_string(text.size()) + " bytes)");
}

// Card numbers never reach the journal whole, wherever a body carries them.
TEST(EventJournal, KeepsNoWholeCardNumber)
{
    struct Case {
        const char* name;
        std::string body;
    };
    const Case cases[] = {
        {"a card query", R"({"cardQueryCondition": {"cardNo": "4000123412341234", "personnelInfo": true}})"},
        {"a number, not a text", R"({"cardNo": 4000123412341234})"},
        {"a list of them", R"({"cardNoList": ["4000123412341234", "4000123412341234"]})"},
        {"inside a pass-through buffer",
         R"({"batchPassThroughReq": {"batchSendDataList": [{"inBuffer": "{\"CardInfo\": {\"cardNo\": \"4000123412341234\"}}"}]}})"},
        {"in a long body, past the log lines' excerpt",
         R"({"pad": ")" + std::string(4000, 'x') + R"(", "cardNo": "4000123412341234"})"},
    };
    CEventJournal journal;
    for (const Case& c : cases) {
        HostEvent request;
        request.kind = EventKind::Request;
        request.body = c.body;
        journal.add(request);
        journal.addNotification("VisitorManagement.S", "cardEvent", c.body);
    }
    for (const HostEvent& event : journal.events()) {
        EXPECT_EQ(event.body.find("4000123412341234"), std::string::npos) << event.body.substr(0, 200);
        EXPECT_NE(event.body.find("***"), std::string::npos) << event.body.substr(0, 200);
    }
    for (const frameworkhost::NotificationEntry& entry : journal.notifications()) {
        EXPECT_EQ(entry.body.find("4000123412341234"), std::string::npos) << entry.body.substr(0, 200);
    }
}

TEST(EventJournal, NumbersEventsInArrivalOrderAndDropsTheOldestBeyondItsCapacity)
{
    CEventJournal journal;
    HostEvent connect;
    connect.component = "VisitorManagement.S";
    connect.kind = EventKind::Connect;
    connect.accepted = true;
    EXPECT_EQ(journal.add(connect), 1u);
    EXPECT_EQ(journal.addNotification("VisitorManagement.S", "initFinish", "{\"method\": \"initFinish\"}"), 2u);

    ASSERT_EQ(journal.events().size(), 2u);
    EXPECT_EQ(journal.events()[1].kind, EventKind::Notify);
    EXPECT_EQ(journal.events()[1].method, "initFinish");
    ASSERT_EQ(journal.notifications().size(), 1u);
    EXPECT_EQ(journal.notifications()[0].seq, 2u);

    for (size_t i = 0; i < kJournalCapacity; ++i) {
        journal.add(connect);
    }
    const std::vector<HostEvent> events = journal.events();
    ASSERT_EQ(events.size(), kJournalCapacity);
    EXPECT_EQ(events.front().seq, 3u);
    EXPECT_EQ(events.back().seq, kJournalCapacity + 2);
    EXPECT_EQ(journal.notifications().size(), 1u);
}

}  // namespace

namespace {

// The journal's JSON is UTF-8 whatever bytes a request's path and headers held.
TEST(EventJournal, ItsJsonIsUtf8WhateverBytesTheRequestsHeld)
{
    CEventJournal journal;
    HostEvent request;
    request.component = "VisitorManagement.S";
    request.kind = EventKind::Request;
    request.url = "/Orbit/v1/\xff\xfe/caf\xC3\xA9";
    request.method = "PO\xC3";
    request.body = "{\"name\": \"\xED\xA0\x80\"}";
    journal.add(request);

    const std::string json = frameworkhost::eventsJson(journal.events());
    EXPECT_EQ(protocol::validUtf8(json), json);
    const protocol::JsonPtr events(cJSON_Parse(json.c_str()));
    const cJSON* event = cJSON_GetArrayItem(events.get(), 0);
    const auto text = [&](const char* key) {
        const cJSON* item = cJSON_GetObjectItemCaseSensitive(event, key);
        return std::string(cJSON_IsString(item) ? item->valuestring : "<none>");
    };
    const std::string replaced = "\xEF\xBF\xBD";
    EXPECT_EQ(text("url"), "/Orbit/v1/" + replaced + replaced + "/caf\xC3\xA9");
    EXPECT_EQ(text("method"), "PO" + replaced);
    EXPECT_EQ(text("body"), "{\"name\": \"" + replaced + replaced + replaced + "\"}");
}

}  // namespace
