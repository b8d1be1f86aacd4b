#pragma once
// The toolkit's process-wide settings, which a program sets once at start-up on the GUI thread:
// its folder, fonts, locale, layout direction, skin, date and time formats and style sheets.

#include <QLocale>
#include <QString>
#include <QStringList>

namespace VexaGUIToolkit {

// The program's folder, ending with "/". After the application object exists.
QString GetTargetPath();

// The application font of a language: its family and pixel size.
struct FontInfo {
    QString family;
    int pixelSize = 12;
};
FontInfo getFontInfoByLanguage(int language);

// The locale that the toolkit's widgets (dates, numbers) use from now on.
void InitGuiLocale(const QLocale& locale);

// Whether a language number is written right to left: Arabic (34) and Hebrew (13).
bool isRightToLeftLanguage(int language);

// false lays the toolkit's widgets out right to left; true (the start) left to right.
void initGuiLayoutDirection(bool leftToRight);
bool guiLayoutLeftToRight();

// The skin the toolkit's widgets draw with ("BlackRedSkin", ...); empty until set.
void initSkinType(const QString& skin);
QString skinType();

// The suite's date and time display formats (Qt date-time format texts); empty until set, and
// an empty format means the locale's short format.
void initDateFormat(const QString& format);
void initTimeFormat(const QString& format);
QString dateFormat();
QString timeFormat();

// What handleQssByInputParams fits a style sheet to.
struct QssHandleParams {
    int language = 0;
};

// The style sheet with every "@language@" replaced by the language number, so a sheet can
// address one language with an attribute selector such as [language="1"].
QString handleQssByInputParams(const QString& styleSheet, const QssHandleParams& params);

// Style-sheet files. A file "<name>_Hb.qss" is the right-to-left variant of "<name>.qss".
class CFile {
public:
    // The contents of the listed files of folder, in list order, joined by line feeds; the
    // right-to-left variants are left out. A file that cannot be read adds nothing.
    static QString ReadAll(const QStringList& files, const QString& folder);
    // The same with each file replaced by its right-to-left variant where the folder has one;
    // the variants are not read a second time on their own.
    static QString ReadAllHb(const QStringList& files, const QString& folder);
};

}  // namespace VexaGUIToolkit
