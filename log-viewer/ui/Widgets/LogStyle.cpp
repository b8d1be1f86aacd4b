#include "ui/Widgets/LogStyle.h"

#include <QStringList>

#include "keel/Singleton.h"
#include "tessera/ConfigMgr.h"
#include "vexaguitoolkit/GuiSetup.h"

// The resources of a static library are registered by name, outside any namespace.
static void registerLogResources() { Q_INIT_RESOURCE(log); }

namespace Log {

bool isRightToLeftLanguage(int language) { return language == 34 || language == 13; }

QString logStyleSheet()
{
    static const bool registered = (registerLogResources(), true);
    (void)registered;
    const QStringList files{QStringLiteral("Log.qss")};
    const QString folder = QStringLiteral(":/Log/qss/Qss/");
    const int language = Keel::CSingleton<tessera::CConfigMgr>::Instance().getLanguage();
    if (isRightToLeftLanguage(language)) {
        return VexaGUIToolkit::CFile::ReadAllHb(files, folder);
    }
    VexaGUIToolkit::QssHandleParams params;
    params.language = language;
    return VexaGUIToolkit::handleQssByInputParams(VexaGUIToolkit::CFile::ReadAll(files, folder), params);
}

}  // namespace Log
