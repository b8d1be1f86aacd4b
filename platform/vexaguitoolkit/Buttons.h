#pragma once
// The toolkit's plain controls as the log windows use them: each is the Qt control with the
// toolkit's name, drawn by the style sheets that address its object name.

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QPushButton>

namespace VexaGUIToolkit {

// The toolkit's push button: with the focus, Enter and Return press it as Space does (Qt's own
// push buttons take them only in a dialog).
class CPushButton : public QPushButton {
public:
    explicit CPushButton(QWidget* parent = nullptr) : QPushButton(parent) {}

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            click();
            return;
        }
        QPushButton::keyPressEvent(event);
    }
};

// The main action of a form (search, confirm).
class CCommandButton : public CPushButton {
public:
    explicit CCommandButton(QWidget* parent = nullptr) : CPushButton(parent) {}
};

// A secondary action beside a CCommandButton (reset).
class CSecondaryButton : public CPushButton {
public:
    explicit CSecondaryButton(QWidget* parent = nullptr) : CPushButton(parent) {}
};

// A button of a tool bar above a table (backup, open file).
class CToolPushButton : public CPushButton {
public:
    explicit CToolPushButton(QWidget* parent = nullptr) : CPushButton(parent) {}
};

class CCheckBox : public QCheckBox {
public:
    explicit CCheckBox(QWidget* parent = nullptr) : QCheckBox(parent) {}
};

// A drop-down list of texts, each with item data under Qt::UserRole.
class C3ComboBox : public QComboBox {
public:
    explicit C3ComboBox(QWidget* parent = nullptr) : QComboBox(parent) {}
};

}  // namespace VexaGUIToolkit
