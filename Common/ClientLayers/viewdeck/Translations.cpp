#include "viewdeck/Translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QTranslator>
#include <QXmlStreamReader>

#include "CommonMethod/TSLoadManager.h"

namespace ViewDeck {
namespace {

// A translator over the messages of one .ts file.
class CTsTranslator : public QTranslator {
public:
    explicit CTsTranslator(QObject* parent) : QTranslator(parent) {}

    // Reads the file's messages; false when it cannot be read or holds none.
    bool loadTs(const QString& path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            return false;
        }
        QXmlStreamReader xml(&file);
        QString context;
        QString source;
        QString translation;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement()) {
                const QStringRef name = xml.name();
                if (name == QLatin1String("context")) {
                    context.clear();
                } else if (name == QLatin1String("name")) {
                    context = xml.readElementText();
                } else if (name == QLatin1String("message")) {
                    source.clear();
                    translation.clear();
                } else if (name == QLatin1String("source")) {
                    source = xml.readElementText();
                } else if (name == QLatin1String("translation")) {
                    translation = xml.readElementText(QXmlStreamReader::IncludeChildElements);
                }
            } else if (xml.isEndElement() && xml.name() == QLatin1String("message") && !translation.isEmpty()) {
                m_messages.insert(context + QLatin1Char('\n') + source, translation);
            }
        }
        return !xml.hasError() && !m_messages.isEmpty();
    }

    bool isEmpty() const override { return m_messages.isEmpty(); }

    QString translate(const char* context, const char* sourceText, const char* = nullptr, int = -1) const override
    {
        return m_messages.value(QString::fromUtf8(context) + QLatin1Char('\n') + QString::fromUtf8(sourceText));
    }

private:
    QHash<QString, QString> m_messages;
};

// Locale names by language number, in the order of the framework's language numbers.
const char* const kLocales[] = {
    "en_US", "zh_CN", "el_GR", "nl_NL", "cs_CZ", "sk_SK", "fr_FR", "it_IT", "ru_RU", "ko_KR",
    "th_TH", "zh_TW", "ms_MY", "he_IL", "bg_BG", "pt_PT", "es_ES", "pl_PL", "hu_HU", "de_DE",
    "hr_HR", "fi_FI", "vi_VN", "ja_JP", "tr_TR", "da_DK", "nb_NO", "ro_RO", "sl_SI", "sr_RS",
    "et_EE", "sv_SE", "lt_LT", "pt_BR", "ar_SA", "uk_UA", "id_ID",
};

}  // namespace

QList<QTranslator*> loadTranslations(int language, const QString& dir)
{
    QList<QTranslator*> installed;
    const QString folder = QString::fromStdString(comm_method::getLanguageName(language));
    if (folder.isEmpty()) {
        return installed;
    }
    const QDir languageDir(dir + folder);
    for (const QString& name : languageDir.entryList({QStringLiteral("*.ts")}, QDir::Files, QDir::Name)) {
        auto* translator = new CTsTranslator(QCoreApplication::instance());
        if (translator->loadTs(languageDir.filePath(name)) && QCoreApplication::installTranslator(translator)) {
            installed << translator;
        } else {
            delete translator;
        }
    }
    return installed;
}

QLocale getLocale(int language)
{
    const int count = static_cast<int>(sizeof kLocales / sizeof kLocales[0]);
    if (language < 0 || language >= count) {
        return QLocale::c();
    }
    return QLocale(QString::fromLatin1(kLocales[language]));
}

}  // namespace ViewDeck
