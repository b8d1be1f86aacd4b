#pragma once
// The frame that the route handlers share: read the request body into its record, check it, and
// answer with a ReturnData text.

#include <memory>
#include <string>

#include "Communication/Cmd/LpcCmd.h"
#include "Communication/LpcInterface.h"
#include "JSONStruct/HTTP.h"
#include "JSONStruct/ParseJSONUtil.h"

namespace visitorserver {
namespace handler {

const Keel::Error::ErrorCode kParseFailed{31, 7};  // the body is not the route's record
constexpr const char kParseFailedMsg[] = "Parse Json Failed.";
const Keel::Error::ErrorCode kCheckRefused{31, 3};  // the record's Check refused it; msg + its text
constexpr const char kCheckRefusedMsg[] = "Input Parameters Is Invalid.";

// Reads body into request (protocol::TParseJSONBody) and runs request.Check. True when both
// accept it; otherwise reply holds the error answer (31-7 for a body without the record, 31-3
// for a record member that is not an object or that Check refused, with the reason) and the
// caller does nothing more.
template <class T>
bool readRequest(std::string& reply, T& request, const std::string& body)
{
    switch (protocol::TParseJSONBody(request, body)) {
    case protocol::BodyReading::Read:
        break;
    case protocol::BodyReading::NotRead:
        reply = makeReturnString(kParseFailed, kParseFailedMsg);
        return false;
    case protocol::BodyReading::NotAnObject:
        reply = makeReturnString(kCheckRefused, kCheckRefusedMsg + std::string(request.name()) + " is not an object.");
        return false;
    }
    std::string refusal;
    if (!request.Check(refusal)) {
        reply = makeReturnString(kCheckRefused, kCheckRefusedMsg + refusal);
        return false;
    }
    return true;
}

// The one database-failure reply of the routes: a write the database did not store, or a read it
// could not answer (never answered as an empty success). The connection has logged the failure.
inline void answerDatabaseFailed(std::string& reply)
{
    reply = makeReturnString(cmdcode::kTemplateSaveFailed, cmdcode::kTemplateSaveFailedMsg);
}

// The success answer: code 0-0, empty msg, and data when there is some.
inline void answerSuccess(std::string& reply, std::shared_ptr<protocol::IReturnData> data = nullptr)
{
    reply = protocol::ReturnData(std::move(data)).ToJson();
}

}  // namespace handler
}  // namespace visitorserver
