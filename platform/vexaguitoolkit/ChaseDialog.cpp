#include "vexaguitoolkit/ChaseDialog.h"

#include <QLabel>
#include <QMovie>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace VexaGUIToolkit {

CChaseDialog::CChaseDialog(QWidget* parent, const QString& animationPath, const QString& text,
                           bool closable)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint),
      m_movie(new QMovie(animationPath, QByteArray(), this)),
      m_label(nullptr),
      m_text(text),
      m_closable(closable) {
    setObjectName("CChaseDialog");
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* animation = new QLabel(this);
    animation->setAlignment(Qt::AlignCenter);
    animation->setMovie(m_movie);
    layout->addWidget(animation);
    m_label = new QLabel(text, this);
    m_label->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_label);
    m_movie->start();
}

void CChaseDialog::SetCancel(const QString& text, std::function<bool()> cancel) {
    m_cancel = std::move(cancel);
    if (m_cancelButton == nullptr) {
        m_cancelButton = new QPushButton(this);
        m_cancelButton->setObjectName(QStringLiteral("chaseCancel"));
        m_cancelButton->setAutoDefault(false);  // Enter does not cancel by accident
        layout()->addWidget(m_cancelButton);
        layout()->setAlignment(m_cancelButton, Qt::AlignHCenter);
        connect(m_cancelButton, &QPushButton::clicked, this, &CChaseDialog::reject);
    }
    m_cancelButton->setText(text);
    m_cancelButton->setEnabled(true);
}

void CChaseDialog::OnImmediatelyStopChase() {
    m_movie->stop();
    accept();
}

void CChaseDialog::SetProgress(int percent) {
    m_label->setText(QStringLiteral("%1 %2%").arg(m_text).arg(qBound(0, percent, 100)));
}

void CChaseDialog::reject() {
    if (m_cancel) {
        if (!m_cancel()) {
            m_cancelButton->setEnabled(false);  // too late to give the job up: it ends soon
            return;
        }
        m_cancelled = true;
        m_movie->stop();
        QDialog::reject();
        return;
    }
    if (m_closable) {
        m_movie->stop();
        QDialog::reject();
    }
}

}  // namespace VexaGUIToolkit
