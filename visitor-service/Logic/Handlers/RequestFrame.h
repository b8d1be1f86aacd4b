#pragma once
// The frame that the route handlers share: read the request body into its record, check it, and
// answer with a ReturnData text.

#include <initializer_list>
#include <memory>
#include <string>

#include "Communication/LpcInterface.h"
#include "Communication/Replies.h"
#include "JSONStruct/HTTP.h"
#include "JSONStruct/ParseJSONUtil.h"

namespace visitorserver {
namespace handler {

// Why a body is refused before it is read: it is not UTF-8 text, or it holds a NUL character
// (a raw byte, or the escape "\u0000" in a string); empty when it may be read.
std::string bodyRefusal(const std::string& body);

// Why a body's record is refused for its lists of records: the first of `recordLists` (members
// of the record under `rootKey`) that holds an element that is not an object; empty when none
// does. Lists of texts are not named here: they keep their reading.
std::string recordListRefusal(const std::string& body, const char* rootKey,
                              std::initializer_list<const char*> recordLists);

// Reads body into request (protocol::TParseJSONBody) and runs request.Check. True when both
// accept it; otherwise reply holds the error answer and the caller does nothing more: 31-7 for a
// body without the record; 31-3 with the reason for a body that is not UTF-8 or holds a NUL, a
// record member that is not an object, a list of `recordLists` with an element that is not an
// object, and a record that Check refused (a text over its bound, a time that is no time).
template <class T>
[[nodiscard]] bool readRequest(std::string& reply, T& request, const std::string& body,
                 std::initializer_list<const char*> recordLists = {})
{
    const auto refuse = [&reply](const std::string& reason) {
        reply = makeReturnString(replies::kInputRefused, reason);
        return false;
    };
    const std::string unreadable = bodyRefusal(body);
    if (!unreadable.empty()) {
        return refuse(unreadable);
    }
    switch (protocol::TParseJSONBody(request, body)) {
    case protocol::BodyReading::Read:
        break;
    case protocol::BodyReading::NotRead:
        reply = makeReturnString(replies::kBodyNotParsed);
        return false;
    case protocol::BodyReading::NotAnObject:
        return refuse(std::string(request.name()) + " is not an object.");
    }
    const std::string junk = recordListRefusal(body, request.name(), recordLists);
    if (!junk.empty()) {
        return refuse(junk);
    }
    std::string refusal;
    if (!request.Check(refusal)) {
        return refuse(refusal);
    }
    return true;
}

// The one database-failure reply of the routes: a write the database did not store, or a read it
// could not answer (never answered as an empty success). The connection has logged the failure.
inline void answerDatabaseFailed(std::string& reply)
{
    reply = makeReturnString(replies::kDatabaseFailed);
}

// The success answer: code 0-0, empty msg, and data when there is some.
inline void answerSuccess(std::string& reply, std::shared_ptr<protocol::IReturnData> data = nullptr)
{
    reply = protocol::ReturnData(std::move(data)).ToJson();
}

}  // namespace handler
}  // namespace visitorserver
