#include "logical/Communication/WndProvider.h"

#include <QWidget>

#include "ui/LogWindows.h"

namespace Log {
namespace {

bool windowId(QWidget*& window, QWidget* (*make)(), int& id)
{
    if (window == nullptr) {
        window = make();
        if (window == nullptr) {
            return false;
        }
    }
    id = static_cast<int>(window->winId());
    return true;
}

}  // namespace

CWndProvider& CWndProvider::Instance()
{
    // The windows live until the process ends, so the provider that holds them does too.
    static CWndProvider* const provider = new CWndProvider();
    return *provider;
}

bool CWndProvider::getLogSearchWnd(int& id)
{
    return windowId(m_logSearch, &createLogSearchWindow, id);
}

bool CWndProvider::getOpenLogFileWnd(int& id)
{
    return windowId(m_openLogFile, &createOpenLogFileWindow, id);
}

}  // namespace Log
