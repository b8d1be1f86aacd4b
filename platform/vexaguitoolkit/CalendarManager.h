#pragma once

#include <QObject>

#include <atomic>

namespace VexaGUIToolkit {

// The calendar the suite shows dates in.
enum CalendarType {
    Gregorian = 0,
    Nepali = 1,
    ThaiBuddhist = 2,  // Gregorian dates counted in the Thai Buddhist era (+543 years)
};

// The suite's calendar type, Gregorian until set. Made once through
// CObjectSingleton<CCalendarManager>; windows follow signalCalendarTypeChanged.
class CCalendarManager : public QObject {
    Q_OBJECT

public:
    explicit CCalendarManager(QObject* parent = nullptr);

    // Sets the type; when it changes, the object made through CObjectSingleton emits
    // signalCalendarTypeChanged on the calling thread. Any number, as the framework sends it.
    // GUI thread.
    static void SetCalendarType(int type);
    // The type last set. Any thread.
    static CalendarType GetCalendarType();

signals:
    void signalCalendarTypeChanged(CalendarType type);

private:
    static std::atomic<int> s_type;
};

}  // namespace VexaGUIToolkit

Q_DECLARE_METATYPE(VexaGUIToolkit::CalendarType)
