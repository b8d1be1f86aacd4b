#include "ui/LogWindows.h"

#include "logical/Communication/LogFetches.h"
#include "logical/Communication/WndProvider.h"
#include "ui/LogFile/LoadLogFile.h"
#include "ui/LogSearch/LocalLogWidget.h"

namespace Log {

QWidget* createLogSearchWindow()
{
    return new CLocalLogWidget(courierLogFetches());
}

QWidget* createOpenLogFileWindow()
{
    return new CLoadLogFile(nullptr);
}

void provideLogWindows()
{
    CWndProvider::Instance().setMakers(&createLogSearchWindow, &createOpenLogFileWindow);
}

}  // namespace Log
