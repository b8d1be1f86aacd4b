#pragma once
// The toolkit's plain controls as the log windows use them: each is the Qt control with the
// toolkit's name, drawn by the style sheets that address its object name.

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>

namespace VexaGUIToolkit {

// The main action of a form (search, confirm).
class CCommandButton : public QPushButton {
public:
    explicit CCommandButton(QWidget* parent = nullptr) : QPushButton(parent) {}
};

// A secondary action beside a CCommandButton (reset).
class CSecondaryButton : public QPushButton {
public:
    explicit CSecondaryButton(QWidget* parent = nullptr) : QPushButton(parent) {}
};

// A button of a tool bar above a table (backup, open file).
class CToolPushButton : public QPushButton {
public:
    explicit CToolPushButton(QWidget* parent = nullptr) : QPushButton(parent) {}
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
