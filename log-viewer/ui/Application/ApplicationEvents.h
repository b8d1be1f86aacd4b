#pragma once

class QEvent;
class QObject;

namespace Log {

// What the application does with an event before Qt delivers it:
// - a show event marks the receiving widget and each of its parents as mapped (Qt::WA_Mapped),
//   then the event is delivered;
// - an application font or palette change is swallowed (handled, reaches no object);
// - a tool-tip event shows the receiver's "toolTip" property with the suite's tool tip when it
//   has one; otherwise, unless the receiver is a line edit, its "text" or else "currentText"
//   property; either way handled. Otherwise it is delivered.
// True when the event is handled and must not be delivered. GUI thread.
bool preprocessApplicationEvent(QObject* receiver, QEvent* event);

}  // namespace Log
