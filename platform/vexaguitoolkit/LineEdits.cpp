#include "vexaguitoolkit/LineEdits.h"

namespace VexaGUIToolkit {

CFilterLineEdit::CFilterLineEdit(QWidget* parent) : QLineEdit(parent)
{
    setClearButtonEnabled(true);
    connect(this, &QLineEdit::textChanged, this, &CFilterLineEdit::SignalFilterChanged);
}

CSearchFilterLineEdit::CSearchFilterLineEdit(QWidget* parent) : CFilterLineEdit(parent) {}

CRegExpValidator::CRegExpValidator(int maxLength, QObject* parent)
    : QRegExpValidator(QRegExp(QStringLiteral(".{0,%1}").arg(maxLength)), parent)
{
}

}  // namespace VexaGUIToolkit
