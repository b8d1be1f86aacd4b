#include "vexaguitoolkit/TextConvert.h"

#include <QTextCodec>

namespace VexaGUIToolkit {

namespace {
QTextCodec* namedCodec(const char* codec) {
    return codec == nullptr ? nullptr : QTextCodec::codecForName(codec);
}
}  // namespace

std::string ConvertFromUnicode(const QString& text, const char* codec) {
    if (QTextCodec* named = namedCodec(codec)) {
        return named->fromUnicode(text).toStdString();
    }
    return text.toStdString();
}

QString ConvertToUnicode(const std::string& text, const char* codec) {
    if (QTextCodec* named = namedCodec(codec)) {
        return named->toUnicode(text.data(), static_cast<int>(text.size()));
    }
    return QString::fromStdString(text);
}

}  // namespace VexaGUIToolkit
