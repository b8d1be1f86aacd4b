#include "ui/Widgets/LogStyle.h"

#include <QStringList>

#include "keel/Singleton.h"
#include "tessera/ConfigMgr.h"
#include "vexaguitoolkit/GuiSetup.h"

namespace Log {

bool isRightToLeftLanguage(int language) { return language == 34 || language == 13; }

QString logStyleSheet()
{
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
