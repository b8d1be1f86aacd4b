#pragma once

#include <QPointer>
#include <QWidget>

namespace VexaGUIToolkit {

// The top-level window that holds widget (itself when it is one); null for a null widget.
QWidget* GetIndependentWindow(QWidget* widget);

// A dimming cover over a window while a modal job runs. A child of the window it covers; with
// no window it does nothing.
class CShadeFrame : public QWidget {
    Q_OBJECT
public:
    explicit CShadeFrame(QWidget* window);

    // Covers the whole window and shows the shade above its other children.
    void showShade();
    void hideShade();
};

}  // namespace VexaGUIToolkit
