#pragma once
// The two windows that the framework embeds, as the window provider makes them. Each function
// makes a new top-level window (no parent) on the GUI thread; the caller owns it. Null when the
// window cannot be made.
//
// The search window is Log::CLocalLogWidget ("LogSearch") and the log-file window
// Log::CLoadLogFile ("OpenLogFileWID"); each window's source file defines its function.

class QWidget;

namespace Log {

QWidget* createLogSearchWindow();
QWidget* createOpenLogFileWindow();

}  // namespace Log
