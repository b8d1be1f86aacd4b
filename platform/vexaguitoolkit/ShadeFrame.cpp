#include "vexaguitoolkit/ShadeFrame.h"

namespace VexaGUIToolkit {

QWidget* GetIndependentWindow(QWidget* widget) { return widget == nullptr ? nullptr : widget->window(); }

CShadeFrame::CShadeFrame(QWidget* window) : QWidget(window) {
    setObjectName("CShadeFrame");
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet("#CShadeFrame { background-color: rgba(0, 0, 0, 96); }");
    hide();
}

void CShadeFrame::showShade() {
    if (parentWidget() == nullptr) {
        return;
    }
    setGeometry(parentWidget()->rect());
    raise();
    show();
}

void CShadeFrame::hideShade() { hide(); }

}  // namespace VexaGUIToolkit
