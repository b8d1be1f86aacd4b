#pragma once

#include <QString>

class QWidget;

namespace ViewDeck {

// The client's notices and message boxes. A notice is a small frameless window at the bottom
// right of the screen, its text wrapped to fit the screen, that closes itself once it has been
// there long enough to be read (noticeMs), or when clicked (object name "CInformationNotice");
// a message box has a title, a text and an OK button, is modal to its parent's window and does
// not block the caller (object name "CMessageInfo"). Each deletes itself once closed. GUI thread.
class CInformationMgr {
public:
    // A notice; the three flags choose decorations of the notice that change nothing here.
    static void ShowInformationAtScreenRightBottom(const QString& text, QWidget* parent, bool, bool, bool);
    // A notice that also goes to the client's event list, which here is the log.
    static void ShowInfoAtRightBottomANDAddEvent(const QString& text, QWidget* parent);
    static void ShowMessageInfo(const QString& title, const QString& text, QWidget* parent);

    // How long a notice of text stays, in milliseconds: kShortestNoticeMs, and kNoticeMsPerCharacter
    // more for each character (about a slow reader's pace), at most kLongestNoticeMs.
    static int noticeMs(const QString& text);
    static constexpr int kShortestNoticeMs = 4000;
    static constexpr int kNoticeMsPerCharacter = 60;
    static constexpr int kLongestNoticeMs = 30000;
    // The widest a notice gets before its text wraps, in pixels (less on a narrower screen).
    static constexpr int kWidestNotice = 480;
};

}  // namespace ViewDeck
