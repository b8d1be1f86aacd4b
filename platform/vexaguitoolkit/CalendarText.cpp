#include "vexaguitoolkit/CalendarText.h"

namespace VexaGUIToolkit {

QString TextGregorianToTextThai(const QString& text)
{
    if (text.size() < 4) {
        return text;
    }
    for (int i = 0; i < 4; ++i) {
        if (!text.at(i).isDigit() || text.at(i).unicode() > '9') {
            return text;
        }
    }
    if (text.size() > 4 && text.at(4).isDigit()) {
        return text;
    }
    return QString::number(text.leftRef(4).toInt() + kThaiYearOffset) + text.mid(4);
}

}  // namespace VexaGUIToolkit
