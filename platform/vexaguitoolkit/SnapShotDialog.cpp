#include "vexaguitoolkit/SnapShotDialog.h"

#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

namespace VexaGUIToolkit {

CSnapShotDialog::CSnapShotDialog(QWidget* parent) : QDialog(parent), m_picture(new QLabel(this))
{
    setObjectName(QStringLiteral("CSnapShotDialog"));
    m_picture->setAlignment(Qt::AlignCenter);
    m_picture->setMinimumSize(320, 240);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_picture);
}

void CSnapShotDialog::SetSnapFile(const QString& path)
{
    m_path = path;
    const QPixmap picture(path);
    m_picture->setPixmap(picture.isNull() ? QPixmap()
                                          : picture.scaled(800, 600, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

}  // namespace VexaGUIToolkit
