#include "logical/Communication/WndProvider.h"

#include <QWidget>

namespace Log {
namespace {

bool windowId(QWidget*& window, CWndProvider::WindowMaker make, int& id)
{
    if (window == nullptr) {
        window = make != nullptr ? make() : nullptr;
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

void CWndProvider::setMakers(WindowMaker logSearch, WindowMaker openLogFile)
{
    m_makeLogSearch = logSearch;
    m_makeOpenLogFile = openLogFile;
}

bool CWndProvider::getLogSearchWnd(int& id)
{
    return windowId(m_logSearch, m_makeLogSearch, id);
}

bool CWndProvider::getOpenLogFileWnd(int& id)
{
    return windowId(m_openLogFile, m_makeOpenLogFile, id);
}

}  // namespace Log
