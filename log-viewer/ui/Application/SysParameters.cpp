#include "ui/Application/SysParameters.h"

#include <QStringList>

namespace Log {
namespace {

int number(const QStringList& items, int index, int fallback)
{
    return index < items.size() ? items.at(index).toInt(nullptr, 10) : fallback;
}

}  // namespace

SysParameters parseSysParameters(int argc, char** argv)
{
    SysParameters out;
    if (argc < 4 || argv == nullptr || argv[3] == nullptr) {
        return out;
    }
    out.list = QString::fromLocal8Bit(argv[3]);
    const QStringList items = out.list.split(QLatin1Char(' '), Qt::KeepEmptyParts, Qt::CaseSensitive);
    if (items.size() < kParameterCount) {
        return out;  // a short list is not read by position: every value keeps its default
    }
    out.skin = items.at(0);
    out.language = number(items, 1, out.language);
    out.version = number(items, 2, out.version);
    out.calendarType = number(items, 5, out.calendarType);
    out.hasConfig = true;
    out.config.language = out.language;
    out.config.version = out.version;
    out.config.extra = number(items, 3, 0);
    out.config.skin = out.skin.toStdString();
    return out;
}

}  // namespace Log
