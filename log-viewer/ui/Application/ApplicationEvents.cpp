#include "ui/Application/ApplicationEvents.h"

#include <QEvent>
#include <QHelpEvent>
#include <QVariant>
#include <QWidget>

#include "vexaguitoolkit/ToolTipNormal.h"

namespace Log {
namespace {

void markMapped(QObject* receiver)
{
    for (QWidget* widget = qobject_cast<QWidget*>(receiver); widget != nullptr; widget = widget->parentWidget()) {
        if (!widget->testAttribute(Qt::WA_Mapped)) {
            widget->setAttribute(Qt::WA_Mapped);
        }
    }
}

bool showToolTip(QObject* receiver, QEvent* event)
{
    const QPoint position = static_cast<QHelpEvent*>(event)->globalPos();
    const QVariant toolTip = receiver->property("toolTip");
    if (!toolTip.isNull()) {
        VexaGUIToolkit::CToolTipNormal::ShowText(position, toolTip.toString(), nullptr);
        return true;
    }
    if (receiver->inherits("QLineEdit")) {
        return false;
    }
    QVariant text = receiver->property("text");
    if (text.isNull()) {
        text = receiver->property("currentText");
    }
    if (text.isNull()) {
        return false;
    }
    VexaGUIToolkit::CToolTipNormal::ShowText(position, text.toString(), nullptr);
    return true;
}

}  // namespace

bool preprocessApplicationEvent(QObject* receiver, QEvent* event)
{
    if (receiver == nullptr || event == nullptr) {
        return false;
    }
    switch (event->type()) {
    case QEvent::Show:
        markMapped(receiver);
        return false;
    case QEvent::ApplicationFontChange:
    case QEvent::ApplicationPaletteChange:
        return true;
    case QEvent::ToolTip:
        return showToolTip(receiver, event);
    default:
        return false;
    }
}

}  // namespace Log
