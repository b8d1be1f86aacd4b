#include "ui/LogFile/LoadLogFile.h"

#include <QCoreApplication>
#include <QCursor>
#include <QFile>
#include <QFileDialog>
#include <QFrame>
#include <QGridLayout>
#include <QSpacerItem>
#include <QTimer>
#include <QXmlStreamReader>

#include <algorithm>
#include <memory>

#include "keel/Log.h"
#include "keel/Singleton.h"
#include "toolbelt/UserDataPath.h"
#include "logdata/LogColumns.h"
#include "ui/LogFile/CSVLogController.h"
#include "ui/LogFilter/LogFilterWidget.h"
#include "logdata/ClientLogFilterProxyModel.h"
#include "logdata/ClientLogModel.h"
#include "ui/LogWindows.h"
#include "vexaguitoolkit/Buttons.h"
#include "ui/Widgets/InformationMgr.h"
#include "vexaguitoolkit/LineEdits.h"
#include "ui/Widgets/LogStyle.h"
#include "vexaguitoolkit/TableViews.h"
#include "vexaguitoolkit/ItemDataRole.h"
#include "vexaguitoolkit/ObjectSingleton.h"
#include "vexaguitoolkit/TreeViewItem.h"
#include "vexaguitoolkit/WaitWatcher.h"
#include "viewdeck/LocalLogManager.h"
#include "viewdeck/PermissionManager.h"

namespace Log {
namespace {

const char kFormClass[] = "CLoadLogFileClass";
constexpr int kOpenLogFileFunction = 3;
constexpr int kLogFileLoadedCode = 1300;
constexpr int kPageSize = 100;
const char kCsvTitle[] = "Client Log";
const char kReadAnimation[] = ":/VexaGUIToolkit/Dialog/Images/Dialog/Loading.gif";
// How long the search line stays unchanged before its text filters the table, so that typing a
// word over many rows filters once, not once a keystroke.
constexpr int kKeywordDelayMs = 300;

// The first and last column whose values the popups offer.
constexpr int kFirstValueColumn = CClientLogModel::UserNameColumn;
constexpr int kLastValueColumn = CClientLogModel::ObjectTypeColumn;

bool collectsValues(int column) { return column >= kFirstValueColumn && column <= kLastValueColumn; }

QString errorTitle() { return QObject::tr("Error"); }

// The message of a file that opened but cannot be read to its end, the same for both formats.
QString damagedFileText() { return QCoreApplication::translate("Log::CCSVLogController", "ReadingFileFailed"); }

}  // namespace

QWidget* createOpenLogFileWindow()
{
    return new CLoadLogFile(nullptr);
}

CLoadLogFile::CLoadLogFile(QWidget* parent) : QWidget(parent, Qt::FramelessWindowHint)
{
    setupUi();
    applyStyle();
    connect(m_pOpenFileBtn, &QPushButton::clicked, this, &CLoadLogFile::onOpenFileBtnClicked);

    m_model = new CClientLogModel(this);
    m_proxy = new CClientLogFilterProxyModel(this);
    m_proxy->setSourceModel(m_model);
    m_pTableLoadLog->SetModel(m_proxy);
    m_pTableLoadLog->m_iPageSize = kPageSize;

    connect(m_pTableLoadLog->GetTableView(), &VexaGUIToolkit::CTableView::SignalHeaderPixmapClicked, this,
            &CLoadLogFile::onHeadPixmapClicked);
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

    VexaGUIToolkit::CTableView* view = m_pTableLoadLog->GetTableView();
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    if (auto* header = qobject_cast<VexaGUIToolkit::CHeaderView*>(view->horizontalHeader())) {
        header->SetRightClickMenu(true);
        header->SetApplyPath(QString::fromStdString(Keel::CSingleton<toolbelt::CUserDataPath>::Instance().componentPath()));
        header->SetHeaderName(QStringLiteral("LogServer") + QStringLiteral("/CLocalLogFile/CLocalLogFile/pHeader"));
    }
    for (int column = 0; column < CClientLogModel::ColumnCount; ++column) {
        view->setColumnWidth(column, CClientLogModel::columnWidth(column));
    }
    m_pTableLoadLog->UpdatePage();
}

CLoadLogFile::~CLoadLogFile()
{
    clearPendingRows();
}

void CLoadLogFile::setupUi()
{
    if (objectName().isEmpty()) {
        setObjectName(QString::fromLatin1(kFormClass));
    }
    setMinimumSize(960, 680);
    setMaximumSize(960, 680);
    resize(960, 680);

    gridLayout_4 = new QGridLayout(this);
    gridLayout_4->setObjectName(QStringLiteral("gridLayout_4"));
    gridLayout_4->setSpacing(0);
    gridLayout_4->setContentsMargins(0, 0, 0, 0);
    loadLogFileContainer = new QWidget(this);
    loadLogFileContainer->setObjectName(QStringLiteral("loadLogFileContainer"));
    gridLayout_3 = new QGridLayout(loadLogFileContainer);
    gridLayout_3->setObjectName(QStringLiteral("gridLayout_3"));
    gridLayout_3->setSpacing(0);
    gridLayout_3->setContentsMargins(24, 16, 24, 24);

    topFrameContainer = new QFrame(loadLogFileContainer);
    topFrameContainer->setObjectName(QStringLiteral("topFrameContainer"));
    topFrameContainer->setFixedHeight(36);
    topFrameContainer->setFrameShape(QFrame::StyledPanel);
    topFrameContainer->setFrameShadow(QFrame::Raised);
    gridLayout = new QGridLayout(topFrameContainer);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setSpacing(0);
    gridLayout->setContentsMargins(0, 0, 0, 4);
    m_pOpenFileBtn = new VexaGUIToolkit::CToolPushButton(topFrameContainer);
    m_pOpenFileBtn->setObjectName(QStringLiteral("m_pOpenFileBtn"));
    m_pOpenFileBtn->setMinimumSize(96, 32);
    gridLayout->addWidget(m_pOpenFileBtn, 0, 0);
    gridLayout->addItem(new QSpacerItem(808, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 1);
    m_pSearchLogWidget = new VexaGUIToolkit::CSearchFilterLineEdit(topFrameContainer);
    m_pSearchLogWidget->setObjectName(QStringLiteral("m_pSearchLogWidget"));
    m_pSearchLogWidget->setMinimumSize(268, 32);
    gridLayout->addWidget(m_pSearchLogWidget, 0, 2);
    gridLayout_3->addWidget(topFrameContainer, 0, 0);

    loadLogWidgetContainer = new QWidget(loadLogFileContainer);
    loadLogWidgetContainer->setObjectName(QStringLiteral("loadLogWidgetContainer"));
    gridLayout_2 = new QGridLayout(loadLogWidgetContainer);
    gridLayout_2->setObjectName(QStringLiteral("gridLayout_2"));
    gridLayout_2->setSpacing(0);
    gridLayout_2->setContentsMargins(0, 0, 0, 0);
    m_pTableLoadLog = new VexaGUIToolkit::CMultiPageTableView(loadLogWidgetContainer);
    m_pTableLoadLog->setObjectName(QStringLiteral("m_pTableLoadLog"));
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
        clearPendingRows();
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
    m_model->setItems(m_pendingRows);
    m_pendingRows.clear();  // the model owns them now
    m_pTableLoadLog->UpdatePage();
    if (m_model->rowCount() > 0) {
        m_model->showFilterIcons();
    } else {
        m_model->hideFilterIcons();
    }
    Keel::CSingleton<ViewDeck::CLocalLogManager>::Instance().writeOtherLog(kLogFileLoadedCode);
    return true;
}

bool CLoadLogFile::loadFile()
{
    // The file's own suffix decides, whatever its folders or the rest of its name hold.
    if (m_filePath.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive)) {
        return loadCsvFile();
    }
    if (!m_filePath.endsWith(QStringLiteral(".xml"), Qt::CaseInsensitive)) {
        return false;
    }
    if (!isLogXmlFile()) {
        m_loadError = tr("LogFileFormatMismatch");
        return false;
    }
    return loadXmlFile();
}

bool CLoadLogFile::isLogXmlFile()
{
    QFile file(m_filePath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return false;
    }
    QXmlStreamReader reader(&file);
    while (!reader.atEnd() && !reader.hasError()) {
        reader.readNext();
        const QStringRef name = reader.name();
        if (name == QLatin1String("AlarmLog") || name == QLatin1String("OperationLog") ||
            name == QLatin1String("SystemLog")) {
            return true;
        }
    }
    return false;
}

void CLoadLogFile::clearPendingRows()
{
    qDeleteAll(m_pendingRows);
    m_pendingRows.clear();
}

VexaGUIToolkit::CTreeViewItem* CLoadLogFile::currentRow() const
{
    return m_pendingRows.isEmpty() ? nullptr : m_pendingRows.last();
}

bool CLoadLogFile::loadXmlFile()
{
    clearPendingRows();
    for (std::vector<std::string>& values : m_collected) {
        values.clear();
    }
    QFile file(m_filePath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        m_loadError = tr("OpeningFileFailed");
        return false;
    }
    const qint64 size = std::max<qint64>(1, file.size());
    int percent = -1;
    QXmlStreamReader reader(&file);
    while (!reader.atEnd() && !reader.hasError()) {
        const int now = static_cast<int>(file.pos() * 100 / size);
        if (now != percent) {
            percent = now;
            emit signalReadProgress(percent);
        }
        if (reader.readNext() != QXmlStreamReader::StartElement) {
            continue;
        }
        const QStringRef name = reader.name();
        if (name == QLatin1String("Log")) {
            m_pendingRows.append(new VexaGUIToolkit::CTreeViewItem);
            continue;
        }
        if (name == QLatin1String("Operation")) {
            VexaGUIToolkit::CTreeViewItem* row = currentRow();
            if (row == nullptr) {
                return false;
            }
            const QXmlStreamAttributes attributes = reader.attributes();
            const QString pixmap = attributes.value(QLatin1String("Pixmap")).toString();
            if (!pixmap.isEmpty()) {
                row->setData(CClientLogModel::OperationColumn, pixmap, VexaGUIToolkit::BackupPixmapRole);
                row->setData(CClientLogModel::OperationColumn, attributes.value(QLatin1String("ClipFileID")).toString(),
                             VexaGUIToolkit::VideoFileRole);
                row->setData(CClientLogModel::OperationColumn, attributes.value(QLatin1String("CaptureID")).toString(),
                             VexaGUIToolkit::PictureFileRole);
            }
            continue;
        }
        // A field element carries an entry's text (the Operation element was taken above).
        const auto field = std::find_if(logColumns().begin(), logColumns().end(), [&name](const auto& column) {
            return column.value != nullptr && name == QLatin1String(column.backupName);
        });
        if (field == logColumns().end()) {
            continue;
        }
        VexaGUIToolkit::CTreeViewItem* row = currentRow();
        if (row == nullptr) {
            return false;  // a field outside any entry: not a log backup
        }
        const QString text = reader.readElementText();
        row->setData(field->column, text, Qt::DisplayRole);
        if (collectsValues(field->column)) {
            m_collected[field->column - kFirstValueColumn].push_back(text.toStdString());
        }
    }
    file.close();
    if (reader.hasError()) {
        // A file cut short or damaged part way: the user hears of it rather than seeing fewer rows.
        m_loadError = damagedFileText();
        return false;
    }
    buildColumnValues();
    return true;
}

bool CLoadLogFile::loadCsvFile()
{
    clearPendingRows();
    CCSVLogController controller(this);
    m_csvRows.clear();
    for (std::vector<std::string>& values : m_collected) {
        values.clear();
    }
    if (!controller.importFile(m_csvRows, m_filePath)) {
        m_loadError = controller.lastError();
        return false;
    }
    if (m_csvRows.isEmpty() || m_csvRows.first().value(0) != QLatin1String(kCsvTitle)) {
        m_loadError = tr("LogFileFormatMismatch");
        return false;
    }
    emit signalReadProgress(50);  // the records are read; the rows follow
    // The title row and the header row carry no entry.
    for (int line = 2; line < m_csvRows.size(); ++line) {
        if (line % 4096 == 0) {
            emit signalReadProgress(50 + static_cast<int>(50LL * line / m_csvRows.size()));
        }
        const QStringList& cells = m_csvRows.at(line);
        auto* row = new VexaGUIToolkit::CTreeViewItem;
        m_pendingRows.append(row);
        // The cells come in the backup's column order.
        const std::vector<int>& columns = logBackupColumns();
        const int count = std::min(cells.size(), static_cast<int>(columns.size()));
        for (int cell = 0; cell < count; ++cell) {
            const int column = columns[static_cast<std::size_t>(cell)];
            row->setData(column, cells.at(cell), Qt::DisplayRole);
            if (collectsValues(column)) {
                m_collected[column - kFirstValueColumn].push_back(cells.at(cell).toStdString());
            }
        }
    }
    buildColumnValues();
    return true;
}

void CLoadLogFile::buildColumnValues()
{
    m_columnValues.clear();
    for (int column = kFirstValueColumn; column <= kLastValueColumn; ++column) {
        std::vector<std::string> values = m_collected[column - kFirstValueColumn];
        std::sort(values.begin(), values.end());
        values.erase(std::unique(values.begin(), values.end()), values.end());
        m_columnValues[column] = std::move(values);
    }
}

void CLoadLogFile::onHeadPixmapClicked(int iIndex)
{
    const auto values = m_columnValues.find(iIndex);
    if (iIndex == CClientLogModel::OperationColumn || values == m_columnValues.end()) {
        return;
    }
    CLogFilterWidget*& popup = m_popups[iIndex];
    if (popup == nullptr) {
        popup = new CLogFilterWidget(iIndex, this);
        connect(popup, &CLogFilterWidget::SignalFilter, this, &CLoadLogFile::onConditionalSearch);
    }
    popup->setItems(values->second);
    popup->showAt(QCursor::pos());
}

void CLoadLogFile::onConditionalSearch(int iIndex)
{
    CLogFilterWidget* popup = m_popups.value(iIndex, nullptr);
    if (popup == nullptr) {
        return;
    }
    bool reset = false;
    QStringList checked;
    popup->getChecked(reset, checked);
    if (reset) {
        // The column's filter goes; the popup offers every value checked again.
        m_columnFilters.remove(iIndex);
        popup->resetItems(m_columnValues[iIndex]);
    } else {
        m_columnFilters.insert(iIndex, checked);
    }
    m_model->setFilterIcon(iIndex, !reset);
    m_proxy->setConditions(m_columnFilters);
    m_pTableLoadLog->UpdatePage();
}

void CLoadLogFile::onSearchLineEditChanged(QString strFilter)
{
    m_proxy->setKeyword(strFilter);
    m_pTableLoadLog->UpdatePage();
}

}  // namespace Log
