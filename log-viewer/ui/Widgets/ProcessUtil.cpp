#include "ui/Widgets/ProcessUtil.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include <utility>

namespace Keel {
namespace ProcessUtil {
namespace {

Launcher& launcher()
{
    static Launcher replaced;
    return replaced;
}

}  // namespace

bool LaunchApp(const std::string& program, const std::vector<std::string>& arguments, bool, bool, void*)
{
    if (launcher()) {
        return launcher()(program, arguments);
    }
    if (program.empty()) {
        return false;
    }
    // The suite writes its programs' paths with "\" and the ".exe" suffix; here the separator
    // is "/" and programs carry no suffix (the player is ../Player/Player).
    QString path = QString::fromStdString(program);
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (path.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive)) {
        path.chop(4);
    }
    QStringList list;
    for (const std::string& argument : arguments) {
        list << QString::fromStdString(argument);
    }
    return QProcess::startDetached(path, list);
}

void SetLauncher(Launcher replacement)
{
    launcher() = std::move(replacement);
}

}  // namespace ProcessUtil
}  // namespace Keel
