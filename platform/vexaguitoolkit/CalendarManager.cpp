#include "vexaguitoolkit/CalendarManager.h"

#include "vexaguitoolkit/ObjectSingleton.h"

namespace VexaGUIToolkit {

std::atomic<int> CCalendarManager::s_type{Gregorian};

CCalendarManager::CCalendarManager(QObject* parent) : QObject(parent)
{
    // The signal's argument, as moc spells it inside the namespace, for queued connections.
    qRegisterMetaType<CalendarType>("CalendarType");
    qRegisterMetaType<CalendarType>("VexaGUIToolkit::CalendarType");
}

void CCalendarManager::SetCalendarType(int type)
{
    if (s_type.exchange(type) == type) {
        return;
    }
    emit CObjectSingleton<CCalendarManager>::Instance()->signalCalendarTypeChanged(static_cast<CalendarType>(type));
}

CalendarType CCalendarManager::GetCalendarType()
{
    return static_cast<CalendarType>(s_type.load());
}

}  // namespace VexaGUIToolkit
