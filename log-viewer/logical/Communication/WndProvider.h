#pragma once

class QWidget;

namespace Log {

// The two windows that the framework embeds: the search window ("LogSearch") and the log-file
// window ("OpenLogFileWID"). Each is made (without parent) by the first request for it and then
// reused; it lives until the process ends. GUI thread only.
class CWndProvider {
public:
    static CWndProvider& Instance();

    // Fill id with the window's native id (QWidget::winId(), as int), making the window on first
    // use; false only when the window cannot be made.
    bool getLogSearchWnd(int& id);
    bool getOpenLogFileWnd(int& id);

private:
    CWndProvider() = default;

    QWidget* m_logSearch = nullptr;
    QWidget* m_openLogFile = nullptr;
};

}  // namespace Log
