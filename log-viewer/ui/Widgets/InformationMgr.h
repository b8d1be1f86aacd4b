#pragma once

#include <QString>

class QWidget;

namespace ViewDeck {

// The client's notices and message boxes. A notice is a small frameless window at the bottom
// right of the screen that closes itself after a few seconds (object name "CInformationNotice");
// a message box has a title, a text and an OK button, is modal to its parent's window and does
// not block the caller (object name "CMessageInfo"). Each deletes itself once closed. GUI thread.
class CInformationMgr {
public:
    // A notice; the three flags choose decorations of the notice that change nothing here.
    static void ShowInformationAtScreenRightBottom(const QString& text, QWidget* parent, bool, bool, bool);
    // A notice that also goes to the client's event list, which here is the log.
    static void ShowInfoAtRightBottomANDAddEvent(const QString& text, QWidget* parent);
    static void ShowMessageInfo(const QString& title, const QString& text, QWidget* parent);

    // How long a notice stays, in milliseconds.
    static constexpr int kNoticeMs = 3000;
};

}  // namespace ViewDeck
