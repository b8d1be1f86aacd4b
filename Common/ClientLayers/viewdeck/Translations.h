#pragma once

#include <QList>
#include <QLocale>
#include <QString>

class QTranslator;

namespace ViewDeck {

// Installs into the application the translations of `language` (a language number of the
// framework's command line): every Qt Linguist .ts file in dir + the language's folder name +
// "/" ("English", "Chinese", ... as comm_method::getLanguageName gives them). A message
// translates its source text in its context; an empty translation leaves the source text. The
// translators belong to the application. Returns the translators installed, none for a language
// outside the table or a folder without readable .ts files. GUI thread, after the application
// object exists.
QList<QTranslator*> loadTranslations(int language, const QString& dir);

// The locale of a language number; the "C" locale for a number outside the table.
QLocale getLocale(int language);

}  // namespace ViewDeck
