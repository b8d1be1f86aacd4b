#pragma once
// What every record of the framework's pushed notifications has in common.
//
// A notification arrives as the envelope {"guid", "type", "data"} (WebSocket.h); "type" names
// the notification and "data" carries its payload. Each payload is a plain record derived from
// IWebsocketData whose members mirror the members of "data", declared with the record engine
// (JsonRecord.h) and read and written by its default rules:
//   - keys are matched without regard to ASCII letter case, the first match wins, and the key is
//     recorded in presentKeys as the record spells it;
//   - a value of another JSON type reads as its member kind says (a number as text gives "",
//     a text as number gives 0, a flag is true only for an integer reading of 1);
//   - a list is emptied before its key is sought; a nested record is parsed in place;
//   - every member is written, empty texts as "", empty lists as [], nested records as their
//     own objects. Notification records never carry a key filter.
//
//   struct GroupRemovedNotifyData : IWebsocketData {
//       std::string guid;
//
//       VS_NOTIFY_TYPE("groupRemoved")
//       VS_JSON_RECORD(GroupRemovedNotifyData, VS_FIELD("guid", guid))
//   };
//
// A record nested in a notification (a member object or the elements of a list of objects)
// derives from IWebsocketData as well but declares no type: its name() is null and it is never
// registered. Records are copyable values; nested records and list elements are held by value.

#include "JSONStruct/JsonRecord.h"

// Declares the notification type of a record: kNotifyType, the text under which the record is
// registered with JSONStructFactory (kind Notify), and name(), which returns it. Type strings are
// compared exactly: the notify centre labels each notification with name() and observers select
// by that label, so the text must be spelled as the framework sends it.
#define VS_NOTIFY_TYPE(TYPE_STRING)                                   \
public:                                                              \
    static constexpr const char kNotifyType[] = TYPE_STRING;         \
    const char* name() const override { return kNotifyType; }
