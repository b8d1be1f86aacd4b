#include "ui/LogFile/LoadLogFile.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFrame>
#include <QGridLayout>
#include <QSpacerItem>
#include <QTimer>

#include "keel/Log.h"
#include "keel/Singleton.h"
#include "logdata/ClientLogFilterProxyModel.h"
#include "logdata/ClientLogModel.h"
#include "logdata/LogPageModel.h"
#include "ui/LogFile/CSVLogController.h"
#include "ui/LogTable/LogTableBinding.h"
#include "ui/Widgets/FormParts.h"
#include "ui/Widgets/InformationMgr.h"
#include "ui/Widgets/LogStyle.h"
#include "vexaguitoolkit/Buttons.h"
#include "vexaguitoolkit/LineEdits.h"
#include "vexaguitoolkit/ObjectSingleton.h"
#include "vexaguitoolkit/TableViews.h"
#include "vexaguitoolkit/WaitWatcher.h"
#include "viewdeck/LocalLogManager.h"
#include "viewdeck/PermissionManager.h"

namespace Log {
namespace {

const char kFormClass[] = "CLoadLogFileClass";
constexpr int kOpenLogFileFunction = 3;
constexpr int kLogFileLoadedCode = 1300;
constexpr int kPageSize = 100;
const char kReadAnimation[] = ":/VexaGUIToolkit/Dialog/Images/Dialog/Loading.gif";
// How long the search line stays unchanged before its text filters the table, so that typing a
// word over many rows filters once, not once a keystroke.
constexpr int kKeywordDelayMs = 300;

QString errorTitle() { return QObject::tr("Error"); }

}  // namespace

CLoadLogFile::CLoadLogFile(QWidget* parent)
    : QWidget(parent, Qt::FramelessWindowHint), m_reader([this](int percent) { emit signalReadProgress(percent); })
{
    setupUi();
    applyStyle();
    connect(m_pOpenFileBtn, &QPushButton::clicked, this, &CLoadLogFile::onOpenFileBtnClicked);

    // The table shows a page of what the filter keeps, in the sort the header shows.
    m_model = new CClientLogModel(this);
    m_proxy = new CClientLogFilterProxyModel(this);
    m_proxy->setSourceModel(m_model);
    m_pages = new CLogPageModel(this);
    connect(m_pages, &CLogPageModel::pageChanged, m_pTableLoadLog, [this](int pageNo, int pageCount) {
        m_pTableLoadLog->SetPageInfo(pageNo, pageCount, m_proxy->rowCount());
    });
    connect(m_pTableLoadLog, &VexaGUIToolkit::CMultiPageTableView::SignalGoToPage, m_pages, &CLogPageModel::setPage);
    connect(m_pTableLoadLog, &VexaGUIToolkit::CMultiPageTableView::SignalPageBeyondLast, this,
            [this](int pageNo, int pageCount) {
                ViewDeck::CInformationMgr::ShowInformationAtScreenRightBottom(
                    tr("ThePageDoesNotExist").arg(pageNo).arg(pageCount), this, false, false, false);
            });
    m_pages->setSourceModel(m_proxy);
    m_pages->setPageSize(kPageSize);
    m_pTableLoadLog->SetModel(m_pages);

    VexaGUIToolkit::CTableView* view = m_pTableLoadLog->GetTableView();
    m_binding = new CLogTableBinding(this, view, m_model, LogTable::File, QStringLiteral("CLocalLogFile"));
    connect(view, &VexaGUIToolkit::CTableView::SignalHeaderPixmapClicked, this, &CLoadLogFile::onHeadPixmapClicked);
    connect(m_binding, &CLogTableBinding::signalFilter, this, &CLoadLogFile::onConditionalSearch);

    m_keywordTimer = new QTimer(this);
    m_keywordTimer->setObjectName(QStringLiteral("keywordTimer"));
    m_keywordTimer->setSingleShot(true);
    m_keywordTimer->setInterval(kKeywordDelayMs);
    connect(m_pSearchLogWidget, &VexaGUIToolkit::CFilterLineEdit::SignalFilterChanged, m_keywordTimer,
            QOverload<>::of(&QTimer::start));
    connect(m_keywordTimer, &QTimer::timeout, this,
            [this] { onSearchLineEditChanged(m_pSearchLogWidget->text()); });
    connect(m_pSearchLogWidget, &QLineEdit::returnPressed, this, [this] {
        m_keywordTimer->stop();
        onSearchLineEditChanged(m_pSearchLogWidget->text());
    });
}

CLoadLogFile::~CLoadLogFile() = default;

CLogFilterWidget* CLoadLogFile::popup(int column) const
{
    return m_binding->popup(column);
}

const std::map<int, std::vector<std::string>>& CLoadLogFile::columnValues() const
{
    return m_binding->columnValues();
}

void CLoadLogFile::setupUi()
{
    nameForm(this, kFormClass);
    setMinimumSize(960, 680);
    setMaximumSize(960, 680);
    resize(960, 680);

    gridLayout_4 = formLayout<QGridLayout>(this, "gridLayout_4", QMargins(), 0);
    loadLogFileContainer = formWidget<QWidget>(this, "loadLogFileContainer");
    gridLayout_3 = formLayout<QGridLayout>(loadLogFileContainer, "gridLayout_3", QMargins(24, 16, 24, 24), 0);

    topFrameContainer = formWidget<QFrame>(loadLogFileContainer, "topFrameContainer");
    topFrameContainer->setFixedHeight(36);
    topFrameContainer->setFrameShape(QFrame::StyledPanel);
    topFrameContainer->setFrameShadow(QFrame::Raised);
    gridLayout = formLayout<QGridLayout>(topFrameContainer, "gridLayout", QMargins(0, 0, 0, 4), 0);
    m_pOpenFileBtn = formWidget<VexaGUIToolkit::CToolPushButton>(topFrameContainer, "m_pOpenFileBtn");
    m_pOpenFileBtn->setMinimumSize(96, 32);
    gridLayout->addWidget(m_pOpenFileBtn, 0, 0);
    gridLayout->addItem(new QSpacerItem(808, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 1);
    m_pSearchLogWidget = formWidget<VexaGUIToolkit::CSearchFilterLineEdit>(topFrameContainer, "m_pSearchLogWidget");
    m_pSearchLogWidget->setMinimumSize(268, 32);
    gridLayout->addWidget(m_pSearchLogWidget, 0, 2);
    gridLayout_3->addWidget(topFrameContainer, 0, 0);

    loadLogWidgetContainer = formWidget<QWidget>(loadLogFileContainer, "loadLogWidgetContainer");
    gridLayout_2 = formLayout<QGridLayout>(loadLogWidgetContainer, "gridLayout_2", QMargins(), 0);
    m_pTableLoadLog = formWidget<VexaGUIToolkit::CMultiPageTableView>(loadLogWidgetContainer, "m_pTableLoadLog");
    m_pTableLoadLog->setMinimumSize(912, 572);
    m_pTableLoadLog->GetTableView()->setFrameShape(QFrame::StyledPanel);
    m_pTableLoadLog->GetTableView()->setFrameShadow(QFrame::Raised);
    gridLayout_2->addWidget(m_pTableLoadLog, 0, 0);
    gridLayout_3->addWidget(loadLogWidgetContainer, 1, 0);

    gridLayout_4->addWidget(loadLogFileContainer, 0, 0);
    retranslateUi();
}

void CLoadLogFile::retranslateUi()
{
    setWindowTitle(QCoreApplication::translate(kFormClass, "Form"));
    m_pOpenFileBtn->setText(QCoreApplication::translate(kFormClass, "OpenFile"));
}

void CLoadLogFile::applyStyle()
{
    setStyleSheet(logStyleSheet());
}

void CLoadLogFile::onOpenFileBtnClicked()
{
    auto* permissions = VexaGUIToolkit::CObjectSingleton<ViewDeck::CPermissionManager>::Instance();
    if (!permissions->zidoriFunPermission(kOpenLogFileFunction, 0, this, 1)) {
        LOG_WARN("Zidori Open Log File Permission Failed");
        return;
    }
    // Qt separates the patterns of one filter by blanks.
    const QString path = QFileDialog::getOpenFileName(this, tr("OpenLogFile"), QStringLiteral("."),
                                                      tr("LogFile") + QStringLiteral("(*.xml *.csv)"));
    openLogFile(path);
}

bool CLoadLogFile::openLogFile(const QString& path)
{
    if (path.isEmpty()) {
        return false;
    }
    m_filePath = path;
    m_loadError.clear();
    // The file is read on a worker while the processing dialog shows how far it has got; the
    // window keeps repainting meanwhile.
    const bool loaded = VexaGUIToolkit::CWaitWatcher<bool>::run(
        this, &CLoadLogFile::loadFile, this, QString::fromLatin1(kReadAnimation), tr("Processing"),
        &CLoadLogFile::signalReadProgress);
    if (!loaded) {
        if (!m_loadError.isEmpty()) {
            ViewDeck::CInformationMgr::ShowMessageInfo(errorTitle(), m_loadError, this);
        }
        return false;
    }
    // The old rows' filter mapping goes before the key column changes, so the change costs no
    // pass over them.
    m_proxy->invalidate();
    m_proxy->setFilterKeyColumn(0);
    m_columnFilters.clear();  // the new file's rows are all shown, its headers without a filter
    buildColumnValues();
    m_model->setItems(m_reader.takeRows());  // the model owns them now
    m_pages->setPage(1);  // a new file starts at its first page
    m_binding->showFilterIconsForRows();
    Keel::CSingleton<ViewDeck::CLocalLogManager>::Instance().writeOtherLog(kLogFileLoadedCode);
    return true;
}

bool CLoadLogFile::loadFile()
{
    switch (logBackupFormat(m_filePath)) {
    case LogBackupFormat::Csv:
        return loadCsvFile();
    case LogBackupFormat::Xml:
        if (!isLogXmlFile()) {
            m_loadError = errorText(LogFileError::FormatMismatch);
            return false;
        }
        return loadXmlFile();
    case LogBackupFormat::None:
        break;
    }
    return false;
}

bool CLoadLogFile::isLogXmlFile()
{
    return CLogBackupReader::isLogXml(m_filePath);
}

bool CLoadLogFile::loadXmlFile()
{
    if (!m_reader.readXml(m_filePath)) {
        m_loadError = errorText(m_reader.error());
        return false;
    }
    return true;
}

bool CLoadLogFile::loadCsvFile()
{
    CCSVLogController controller(this);
    m_csvRows.clear();
    if (!controller.importFile(m_csvRows, m_filePath)) {
        m_loadError = controller.lastError();
        return false;
    }
    if (!m_reader.readCsvRecords(m_csvRows)) {
        m_loadError = errorText(m_reader.error());
        return false;
    }
    return true;
}

QString CLoadLogFile::errorText(LogFileError error) const
{
    switch (error) {
    case LogFileError::FormatMismatch:
        return tr("LogFileFormatMismatch");
    case LogFileError::CannotOpen:
        return tr("OpeningFileFailed");
    case LogFileError::Damaged:
        // A file that opened but cannot be read to its end: the same words for both formats.
        return QCoreApplication::translate("Log::CCSVLogController", "ReadingFileFailed");
    case LogFileError::None:
    case LogFileError::NoPath:  // the CSV controller words its own
    case LogFileError::FieldOutsideEntry:
        break;
    }
    return QString();
}

void CLoadLogFile::buildColumnValues()
{
    m_binding->setColumnValues(m_reader.columnValues());
}

void CLoadLogFile::onHeadPixmapClicked(int iIndex)
{
    m_binding->openPopup(iIndex);
}

void CLoadLogFile::onConditionalSearch(int iIndex)
{
    bool reset = false;
    QStringList checked;
    if (!m_binding->takeChoice(iIndex, reset, checked)) {
        return;
    }
    if (reset) {
        m_columnFilters.remove(iIndex);
    } else {
        m_columnFilters.insert(iIndex, checked);
    }
    m_proxy->setConditions(m_columnFilters);
    m_pages->refresh();
}

void CLoadLogFile::onSearchLineEditChanged(QString strFilter)
{
    m_proxy->setKeyword(strFilter);
    m_pages->refresh();
}

}  // namespace Log
