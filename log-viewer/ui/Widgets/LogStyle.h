#pragma once

#include <QString>

namespace Log {

// The log windows' style sheet: "Log.qss" from ":/Log/qss/Qss/", read with the right-to-left
// variants for the right-to-left languages (13, 34) and otherwise fitted to the client's language
// number (tessera::CConfigMgr). Empty when the sheet is not there. GUI thread.
QString logStyleSheet();

// Whether the client's language is laid out right to left.
bool isRightToLeftLanguage(int language);

}  // namespace Log
