#include "ui/Widgets/ProcessUtil.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include <utility>

namespace Keel {
namespace ProcessUtil {
namespace {

std::function<bool(const std::string&)>& launcher()
{
    static std::function<bool(const std::string&)> replaced;
    return replaced;
}

}  // namespace

std::vector<std::string> SplitCommandLine(const std::string& commandLine)
{
    std::vector<std::string> parts;
    std::string part;
    bool quoted = false;
    bool inPart = false;
    for (char c : commandLine) {
        if (c == '"') {
            quoted = !quoted;
            inPart = true;
        } else if ((c == ' ' || c == '\t') && !quoted) {
            if (inPart) {
                parts.push_back(part);
                part.clear();
                inPart = false;
            }
        } else {
            part += c;
            inPart = true;
        }
    }
    if (inPart) {
        parts.push_back(part);
    }
    return parts;
}

bool LaunchApp(const std::string& commandLine, bool, bool, void*)
{
    if (launcher()) {
        return launcher()(commandLine);
    }
    const std::vector<std::string> parts = SplitCommandLine(commandLine);
    if (parts.empty()) {
        return false;
    }
    // The suite writes its programs' paths with "\" and the ".exe" suffix; here the separator
    // is "/" and programs carry no suffix (the player is ../Player/Player).
    QString program = QString::fromStdString(parts.front());
    program.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (program.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive)) {
        program.chop(4);
    }
    QStringList arguments;
    for (size_t i = 1; i < parts.size(); ++i) {
        arguments << QString::fromStdString(parts[i]);
    }
    return QProcess::startDetached(program, arguments);
}

void SetLauncher(std::function<bool(const std::string&)> replacement)
{
    launcher() = std::move(replacement);
}

}  // namespace ProcessUtil
}  // namespace Keel
