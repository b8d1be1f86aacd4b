#pragma once
// The toolkit's filter lines and the validator the search window puts on its line.

#include <QLineEdit>
#include <QRegExp>
#include <QValidator>

namespace VexaGUIToolkit {

// A line whose text filters a table: every change of the text is reported as
// SignalFilterChanged with the whole text. GUI thread.
class CFilterLineEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit CFilterLineEdit(QWidget* parent = nullptr);

signals:
    void SignalFilterChanged(const QString& text);
};

// The same line with a search placeholder, as a search box above a table.
class CSearchFilterLineEdit : public CFilterLineEdit {
    Q_OBJECT
public:
    explicit CSearchFilterLineEdit(QWidget* parent = nullptr);
};

// Accepts texts of at most maxLength characters; a longer text is invalid, so a line edit that
// uses it never holds more.
class CRegExpValidator : public QRegExpValidator {
    Q_OBJECT
public:
    CRegExpValidator(int maxLength, QObject* parent);
};

}  // namespace VexaGUIToolkit
