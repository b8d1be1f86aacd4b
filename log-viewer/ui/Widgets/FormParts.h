#pragma once
// The pieces from which the log windows and their popup build their forms by hand: each child and
// layout under the name by which the style sheets and the tests find it.

#include <QMargins>
#include <QString>
#include <QWidget>

namespace Log {

// Names the form after its form class unless it has a name already.
inline void nameForm(QWidget* form, const char* formClass)
{
    if (form->objectName().isEmpty()) {
        form->setObjectName(QString::fromLatin1(formClass));
    }
}

// A new child of parent, named name.
template <class Widget>
Widget* formWidget(QWidget* parent, const char* name)
{
    auto* widget = new Widget(parent);
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// A new layout of owner, named name, with margins and spacing (negative: the style's spacing).
template <class Layout>
Layout* formLayout(QWidget* owner, const char* name, const QMargins& margins, int spacing = -1)
{
    auto* layout = new Layout(owner);
    layout->setObjectName(QString::fromLatin1(name));
    if (spacing >= 0) {
        layout->setSpacing(spacing);
    }
    layout->setContentsMargins(margins);
    return layout;
}

}  // namespace Log
