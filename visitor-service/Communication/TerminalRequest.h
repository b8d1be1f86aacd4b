#pragma once
// What the visitor-terminal tasks share: the pass-through commands that answer and configure a
// terminal, and the one way they are sent.

#include <string>

#include "Communication/LpcInterface.h"

namespace visitorserver {
namespace terminal {

// Pass-through commands of a visitor terminal, one per record it takes.
constexpr int kVisitorEventConfirm = 11000;           // protocol::VisitorEventConfirm
constexpr int kEmployeeAuthEventConfirm = 11001;      // protocol::EmployeeAuthEventConfirm
constexpr int kVisitorInfoSearchEventConfirm = 11002; // protocol::VisitorInfoSearchEventConfirm
constexpr int kVisitorRightListCfg = 11003;           // protocol::VisitorRightListCfg
constexpr int kVisitorAdvanceParamCfg = 11004;        // protocol::VisitorAdvanceParamCfg

// The wait for a terminal's answer to one command; a command is never repeated by the sender.
constexpr int kTimeoutMs = 15000;

// Sends inBuffer as one pass-through command to the visitor terminal deviceGuid (through
// courier::VisitorDagComm, waiting up to kTimeoutMs). True when the terminal answered; on false
// `error` holds the reply's "outBuffer", the text of the failure, whole (callers put it in log
// lines only through protocol::logExcerpt). Any thread.
[[nodiscard]] bool sendCommand(int command, const std::string& inBuffer, const std::string& deviceGuid, std::string& error);

// The same with record's text as the command's "inBuffer": {"<record's name>": {...}}.
template <class T>
[[nodiscard]] bool send(int command, const T& record, const std::string& deviceGuid, std::string& error)
{
    return sendCommand(command, toJsonString(record), deviceGuid, error);
}

// A secret credential (an auth code) as log lines show it: "***" in place of the value, the
// empty text when there is none, so a line still tells whether one was given.
std::string credentialForLog(const std::string& credential);

}  // namespace terminal
}  // namespace visitorserver
