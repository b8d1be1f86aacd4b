#include "ui/LogSearch/LogBackup.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolTip>
#include <QVBoxLayout>

#include "vexaguitoolkit/Buttons.h"

namespace Log {
namespace {

const char kBackupFormClass[] = "UiLogBackup";

}  // namespace

CLogBackup::CLogBackup(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("CLogBackup"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // Title bar with the close button.
    auto* titleBar = new QWidget(this);
    titleBar->setObjectName(QStringLiteral("titleBar"));
    auto* titleLayout = new QHBoxLayout(titleBar);
    titleLayout->setContentsMargins(16, 4, 4, 4);
    auto* title = new QLabel(tr("BackupLog"), titleBar);
    title->setObjectName(QStringLiteral("titleLabel"));
    auto* close = new QPushButton(QStringLiteral("\u00d7"), titleBar);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setFixedSize(24, 24);
    titleLayout->addWidget(title);
    titleLayout->addStretch();
    titleLayout->addWidget(close);
    layout->addWidget(titleBar);
    close->setAutoDefault(false);  // Enter backs up; only a click closes
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto* content = new QWidget(this);
    setupUi(content);
    layout->addWidget(content, 1);

    auto* bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("bottomBar"));
    auto* bottomLayout = new QHBoxLayout(bottom);
    bottomLayout->setContentsMargins(16, 8, 16, 16);
    bottomLayout->addStretch();
    m_confirm = new VexaGUIToolkit::CCommandButton(bottom);
    m_confirm->setObjectName(QStringLiteral("confirmButton"));
    m_confirm->setText(tr("Backup"));
    m_confirm->setMinimumSize(80, 30);
    m_confirm->setDefault(true);
    bottomLayout->addWidget(m_confirm);
    layout->addWidget(bottom);
    connect(m_confirm, &QPushButton::clicked, this, &CLogBackup::onAccepted);

    setWindowTitle(tr("BackupLog"));
    setFixedSize(360, 180);
    // The dialog opens with the path to type (Enter then backs up).
    pBackcBox->setFocus();
}

void CLogBackup::setupUi(QWidget* content)
{
    if (content->objectName().isEmpty()) {
        content->setObjectName(QString::fromLatin1(kBackupFormClass));
    }
    content->resize(342, 72);
    content->setWindowTitle(QCoreApplication::translate(kBackupFormClass, "Form"));
    gridLayout_2 = new QGridLayout(content);
    gridLayout_2->setObjectName(QStringLiteral("gridLayout_2"));
    gridLayout_2->setSpacing(0);
    gridLayout_2->setContentsMargins(0, 0, 0, 0);
    gridLayout = new QGridLayout();
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setHorizontalSpacing(10);
    gridLayout->setContentsMargins(20, 20, 20, 20);

    m_pFilePathQLabel = new QLabel(content);
    m_pFilePathQLabel->setObjectName(QStringLiteral("m_pFilePathQLabel"));
    m_pFilePathQLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    m_pFilePathQLabel->setFixedHeight(32);
    m_pFilePathQLabel->setText(QCoreApplication::translate(kBackupFormClass, "FilePath"));
    gridLayout->addWidget(m_pFilePathQLabel, 0, 0);

    // The path box: an editable line with a browse button that opens the save dialog.
    auto* pathRow = new QWidget(content);
    auto* pathLayout = new QHBoxLayout(pathRow);
    pathLayout->setContentsMargins(0, 0, 0, 0);
    pathLayout->setSpacing(2);
    pBackcBox = new QComboBox(pathRow);
    pBackcBox->setObjectName(QStringLiteral("pBackcBox"));
    pBackcBox->setEditable(true);
    pBackcBox->setMinimumSize(240, 32);
    pBackcBox->setFixedHeight(32);
    m_browse = new QPushButton(QStringLiteral("..."), pathRow);
    m_browse->setObjectName(QStringLiteral("browseButton"));
    m_browse->setFixedSize(32, 32);
    m_browse->setAutoDefault(false);
    pathLayout->addWidget(pBackcBox, 1);
    pathLayout->addWidget(m_browse);
    gridLayout->addWidget(pathRow, 0, 1);
    gridLayout_2->addLayout(gridLayout, 0, 0);
    connect(m_browse, &QPushButton::clicked, this, &CLogBackup::browse);
}

void CLogBackup::browse()
{
    const QString path = QFileDialog::getSaveFileName(this, tr("SelectLogFileForBackup"), pBackcBox->currentText(),
                                                      QStringLiteral("XML(*.xml);;CSV(*.csv)"));
    if (!path.isEmpty()) {
        pBackcBox->setEditText(path);
    }
}

void CLogBackup::onAccepted()
{
    const QString path = pBackcBox->currentText();
    QString refusal;
    if (path.isEmpty()) {
        refusal = tr("FilePathCannotBeEmpty");
    } else if (path.size() > kMaxPathLength) {
        refusal = tr("TheFilePathIsTooLong");
    }
    if (!refusal.isEmpty()) {
        m_lastRefusal = refusal;
        QToolTip::showText(pBackcBox->mapToGlobal(QPoint(0, pBackcBox->height())), refusal, pBackcBox);
        return;
    }
    accept();
    emit signalAccepted(path);
}

}  // namespace Log
