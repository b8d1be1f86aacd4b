#include "ui/Widgets/InformationMgr.h"

#include <QApplication>
#include <QWindow>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>

#include "keel/Log.h"

namespace ViewDeck {

void CInformationMgr::ShowInformationAtScreenRightBottom(const QString& text, QWidget* parent, bool, bool, bool)
{
    // A top-level tool window, so that it shows over whatever window the framework embeds ours in;
    // the parent only picks the screen.
    auto* notice = new QLabel(text, nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    notice->setObjectName(QStringLiteral("CInformationNotice"));
    notice->setAttribute(Qt::WA_DeleteOnClose);
    notice->setAttribute(Qt::WA_ShowWithoutActivating);
    notice->setMargin(16);
    notice->adjustSize();
    QScreen* screen = parent != nullptr && parent->window()->windowHandle() != nullptr
                          ? parent->window()->windowHandle()->screen()
                          : QGuiApplication::primaryScreen();
    if (screen != nullptr) {
        const QRect area = screen->availableGeometry();
        notice->move(area.right() - notice->width() - 16, area.bottom() - notice->height() - 16);
    }
    notice->show();
    QTimer::singleShot(kNoticeMs, notice, &QWidget::close);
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
