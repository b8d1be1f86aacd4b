#pragma once

#include <QString>

#include "qtsingleapplication/QtSingleApplication.h"

namespace tessera {
class CLocalLogDelegate;
}

namespace Log {

// The log viewer's application object. The constructor sets the library path and the font,
// reads the framework's parameter list and makes the command relay (CSignalTransmit), whose
// "clientDisconnected" ends the event loop. Init then loads skins, style, translations and
// locale, starts the message loops, pools and the IPC link, sets up permissions and tells the
// framework "initFinish". GUI thread.
class CVexaApplication : public SharedTools::QtSingleApplication {
    Q_OBJECT

public:
    CVexaApplication(int& argc, char** argv);
    ~CVexaApplication() override;

    // The start-up sequence; false only when InitLogical fails. Every step runs even when an
    // earlier one failed (a missing skin, style or link is only logged).
    bool Init();
    // Stops the base library's three message loops.
    void UnInit();

    // Filters events before delivery (preprocessApplicationEvent); an exception thrown while
    // delivering is caught and gives false.
    bool notify(QObject* receiver, QEvent* event) override;

    const QString& skinName() const { return m_skinName; }
    int languageType() const { return m_languageType; }
    int versionType() const { return m_versionType; }
    int calendarType() const { return m_calendarType; }

public slots:
    // UnInit, then quits the event loop.
    void OnLastWindowClosed();

private:
    void InitSysParameter(int argc, char** argv);
    void LoadSkin();
    void LoadStyle();
    void InitGuiToolKit();
    void LoadTranslations();
    void InitManager();
    bool InitLogical();
    void initDateTimeFormat();
    void InitLibraryPath();
    void InitFont();

    QString m_skinName = QStringLiteral("BlackRedSkin");
    int m_languageType = 0;
    int m_versionType = 0;
    tessera::CLocalLogDelegate* m_localLogDelegate = nullptr;  // kept for the life of the process
    int m_calendarType = 0;
};

}  // namespace Log
