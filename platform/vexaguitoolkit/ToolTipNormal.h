#pragma once

#include <QPoint>
#include <QString>

class QWidget;

namespace VexaGUIToolkit {

// The suite's plain tool tip.
class CToolTipNormal {
public:
    // Shows text at the global position pos, for widget (may be null). GUI thread.
    static void ShowText(const QPoint& pos, const QString& text, QWidget* widget);
};

}  // namespace VexaGUIToolkit
