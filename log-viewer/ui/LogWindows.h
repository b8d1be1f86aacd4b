#pragma once
// The two windows that the framework embeds, as the window provider makes them. Each function
// makes a new top-level window (no parent) on the GUI thread; the caller owns it. Null when the
// window cannot be made.
//
// The search window is Log::CLocalLogWidget ("LogSearch"), made with the fetches over the
// communication layer (logical/Communication/LogFetches.cpp defines its function), and the
// log-file window Log::CLoadLogFile ("OpenLogFileWID"), whose source file defines its function.

class QWidget;

namespace Log {

QWidget* createLogSearchWindow();
QWidget* createOpenLogFileWindow();

}  // namespace Log
