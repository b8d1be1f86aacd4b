#include "vexaguitoolkit/ChaseDialog.h"

#include <QLabel>
#include <QMovie>
#include <QVBoxLayout>

namespace VexaGUIToolkit {

CChaseDialog::CChaseDialog(QWidget* parent, const QString& animationPath, const QString& text,
                           bool closable)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint),
      m_movie(new QMovie(animationPath, QByteArray(), this)),
      m_closable(closable) {
    setObjectName("CChaseDialog");
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* animation = new QLabel(this);
    animation->setAlignment(Qt::AlignCenter);
    animation->setMovie(m_movie);
    layout->addWidget(animation);
    auto* label = new QLabel(text, this);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
    m_movie->start();
}

void CChaseDialog::OnImmediatelyStopChase() {
    m_movie->stop();
    accept();
}

void CChaseDialog::reject() {
    if (m_closable) {
        m_movie->stop();
        QDialog::reject();
    }
}

}  // namespace VexaGUIToolkit
