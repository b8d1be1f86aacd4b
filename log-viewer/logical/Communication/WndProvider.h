#pragma once

class QWidget;

namespace Log {

// The two windows that the framework embeds: the search window ("LogSearch") and the log-file
// window ("OpenLogFileWID"). Each is made (without parent) by the first request for it and then
// reused; it lives until the process ends. The windows belong to ui/, which builds on this layer:
// start-up hands the provider the functions that make them (setMakers), as ui/LogWindows.h does.
// GUI thread only.
class CWndProvider {
public:
    // Makes a new top-level window; the provider keeps it. Null when it cannot be made.
    using WindowMaker = QWidget* (*)();

    static CWndProvider& Instance();

    // The makers of the two windows; set once at start-up, before a request can ask for a window.
    void setMakers(WindowMaker logSearch, WindowMaker openLogFile);

    // Fill id with the window's native id (QWidget::winId(), as int), making the window on first
    // use; false when the window cannot be made (or no maker was set).
    bool getLogSearchWnd(int& id);
    bool getOpenLogFileWnd(int& id);

private:
    CWndProvider() = default;

    WindowMaker m_makeLogSearch = nullptr;
    WindowMaker m_makeOpenLogFile = nullptr;
    QWidget* m_logSearch = nullptr;
    QWidget* m_openLogFile = nullptr;
};

}  // namespace Log
