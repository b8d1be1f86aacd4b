#include "vexaguitoolkit/ToolTipNormal.h"

#include <QToolTip>

namespace VexaGUIToolkit {

void CToolTipNormal::ShowText(const QPoint& pos, const QString& text, QWidget* widget)
{
    QToolTip::showText(pos, text, widget);
}

}  // namespace VexaGUIToolkit
