#include "vexaguitoolkit/GuiSetup.h"

#include <QCoreApplication>
#include <QFile>
#include <QSet>

namespace VexaGUIToolkit {
namespace {

// The settings; set and read on the GUI thread.
struct Settings {
    bool leftToRight = true;
    QString skin;
    QString dateFormat;
    QString timeFormat;
};

Settings& settings()
{
    static Settings values;
    return values;
}

const QString kRightToLeftSuffix = QStringLiteral("_Hb.qss");

bool isRightToLeftVariant(const QString& name)
{
    return name.endsWith(kRightToLeftSuffix, Qt::CaseInsensitive);
}

// "<name>_Hb.qss" for "<name>.qss"; empty for a name without that ending.
QString rightToLeftVariant(const QString& name)
{
    if (!name.endsWith(QStringLiteral(".qss"), Qt::CaseInsensitive)) {
        return QString();
    }
    return name.left(name.size() - 4) + kRightToLeftSuffix;
}

bool readFile(const QString& path, QString& text)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    text = QString::fromUtf8(file.readAll());
    return true;
}

QString joinFiles(const QStringList& files, const QString& folder, bool rightToLeft)
{
    const QSet<QString> listed(files.begin(), files.end());
    QStringList parts;
    for (const QString& name : files) {
        if (isRightToLeftVariant(name)) {
            continue;
        }
        QString chosen = name;
        if (rightToLeft) {
            const QString variant = rightToLeftVariant(name);
            if (!variant.isEmpty() && (listed.contains(variant) || QFile::exists(folder + variant))) {
                chosen = variant;
            }
        }
        QString text;
        if (readFile(folder + chosen, text)) {
            parts << text;
        }
    }
    return parts.join(QLatin1Char('\n'));
}

}  // namespace

QString GetTargetPath()
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/');
}

FontInfo getFontInfoByLanguage(int language)
{
    // Chinese (1) and traditional Chinese (11), Korean (9) and Japanese (23) need a CJK family;
    // every other language takes the sans-serif default.
    switch (language) {
    case 1:
    case 11:
    case 9:
    case 23:
        return {QStringLiteral("Noto Sans CJK SC"), 12};
    default:
        return {QStringLiteral("Sans Serif"), 12};
    }
}

void InitGuiLocale(const QLocale& locale)
{
    QLocale::setDefault(locale);
}

bool isRightToLeftLanguage(int language)
{
    return language == 34 || language == 13;
}

void initGuiLayoutDirection(bool leftToRight)
{
    settings().leftToRight = leftToRight;
}

bool guiLayoutLeftToRight()
{
    return settings().leftToRight;
}

void initSkinType(const QString& skin)
{
    settings().skin = skin;
}

QString skinType()
{
    return settings().skin;
}

void initDateFormat(const QString& format)
{
    settings().dateFormat = format;
}

void initTimeFormat(const QString& format)
{
    settings().timeFormat = format;
}

QString dateFormat()
{
    return settings().dateFormat;
}

QString timeFormat()
{
    return settings().timeFormat;
}

QString handleQssByInputParams(const QString& styleSheet, const QssHandleParams& params)
{
    QString out = styleSheet;
    return out.replace(QStringLiteral("@language@"), QString::number(params.language));
}

QString CFile::ReadAll(const QStringList& files, const QString& folder)
{
    return joinFiles(files, folder, false);
}

QString CFile::ReadAllHb(const QStringList& files, const QString& folder)
{
    return joinFiles(files, folder, true);
}

}  // namespace VexaGUIToolkit
