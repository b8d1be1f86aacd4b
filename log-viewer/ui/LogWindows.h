#pragma once
// The two windows that the framework embeds, as the window provider makes them. Each function
// makes a new top-level window (no parent) on the GUI thread; the caller owns it. Null when the
// window cannot be made.
//
// The search window is Log::CLocalLogWidget ("LogSearch"), made with the fetches over the
// communication layer (logical/Communication/LogFetches.h), and the log-file window
// Log::CLoadLogFile ("OpenLogFileWID").

class QWidget;

namespace Log {

QWidget* createLogSearchWindow();
QWidget* createOpenLogFileWindow();

// Hands the window provider (logical/Communication/WndProvider.h) the two functions above. Once,
// on the GUI thread, before the link to the framework can relay a window command: the
// application's start-up, and tests that ask the relay for windows.
void provideLogWindows();

}  // namespace Log
