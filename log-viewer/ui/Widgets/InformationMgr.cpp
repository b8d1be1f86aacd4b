#include "ui/Widgets/InformationMgr.h"

#include <QApplication>
#include <QWindow>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>

#include <algorithm>

#include "keel/Log.h"

namespace ViewDeck {

namespace {

constexpr int kNoticeMargin = 16;  // inside the notice, and between it and the screen's edges

// A notice lies over the bottom right of the screen, where a window's pager often is, for as long
// as its text takes to read: a click closes it sooner.
class CNotice : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void mousePressEvent(QMouseEvent*) override { close(); }
};

}  // namespace

int CInformationMgr::noticeMs(const QString& text)
{
    const long long wanted = kShortestNoticeMs + static_cast<long long>(text.size()) * kNoticeMsPerCharacter;
    return static_cast<int>(std::min<long long>(wanted, kLongestNoticeMs));
}

void CInformationMgr::ShowInformationAtScreenRightBottom(const QString& text, QWidget* parent, bool, bool, bool)
{
    // A top-level tool window, so that it shows over whatever window the framework embeds ours in;
    // the parent only picks the screen.
    auto* notice = new CNotice(text, nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    notice->setObjectName(QStringLiteral("CInformationNotice"));
    notice->setAttribute(Qt::WA_DeleteOnClose);
    notice->setAttribute(Qt::WA_ShowWithoutActivating);
    notice->setMargin(kNoticeMargin);
    notice->adjustSize();
    QScreen* screen = parent != nullptr && parent->window()->windowHandle() != nullptr
                          ? parent->window()->windowHandle()->screen()
                          : QGuiApplication::primaryScreen();
    const QRect area = screen != nullptr ? screen->availableGeometry() : QRect();
    const int widest = screen != nullptr ? std::min(kWidestNotice, area.width() - 2 * kNoticeMargin) : kWidestNotice;
    if (notice->width() > widest) {
        // Wrapped to the width, as tall as the wrapped text needs.
        notice->setWordWrap(true);
        notice->setFixedWidth(widest);
        notice->setFixedHeight(std::min(notice->heightForWidth(widest), area.height() - 2 * kNoticeMargin));
    }
    if (screen != nullptr) {
        notice->move(area.right() - notice->width() - kNoticeMargin, area.bottom() - notice->height() - kNoticeMargin);
    }
    notice->show();
    QTimer::singleShot(noticeMs(text), notice, &QWidget::close);
}

void CInformationMgr::ShowInfoAtRightBottomANDAddEvent(const QString& text, QWidget* parent)
{
    LOG_INFO("Client event [%s].", text.toUtf8().constData());
    ShowInformationAtScreenRightBottom(text, parent, false, false, false);
}

void CInformationMgr::ShowMessageInfo(const QString& title, const QString& text, QWidget* parent)
{
    auto* box = new QMessageBox(QMessageBox::NoIcon, title, text, QMessageBox::Ok, parent);
    box->setObjectName(QStringLiteral("CMessageInfo"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(parent != nullptr ? Qt::WindowModal : Qt::ApplicationModal);
    box->open();
}

}  // namespace ViewDeck
