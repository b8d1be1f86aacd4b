#include "ui/LogSearch/LocalLogWidget.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegExp>
#include <QScreen>
#include <QSpacerItem>
#include <QStringList>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <atomic>
#include <cstdio>

#include "keel/CodePage.h"
#include "keel/FileUtil.h"
#include "keel/Log.h"
#include "keel/Singleton.h"
#include "logical/Communication/SignalTransmit.h"
#include "tessera/ConfigMgr.h"
#include "ui/Backup/CSVParser.h"
#include "logdata/BackupResult.h"
#include "logdata/LogColumns.h"
#include "logdata/LogSearchConditions.h"
#include "logdata/LogWriteThread.h"
#include "ui/LogFilter/LogFilterWidget.h"
#include "ui/LogSearch/LogBackup.h"
#include "ui/LogTable/LogTableBinding.h"
#include "logdata/ClientLogModel.h"
#include "vexaguitoolkit/Buttons.h"
#include "vexaguitoolkit/CalendarText.h"
#include "ui/Widgets/FormParts.h"
#include "ui/Widgets/InformationMgr.h"
#include "vexaguitoolkit/LineEdits.h"
#include "ui/Widgets/LogStyle.h"
#include "vexaguitoolkit/MutilColumnFilterProxyModel.h"
#include "vexaguitoolkit/NepaliCalendar.h"
#include "ui/Widgets/ProcessUtil.h"
#include "vexaguitoolkit/RangeDateTimeEdit.h"
#include "vexaguitoolkit/SnapShotDialog.h"
#include "vexaguitoolkit/TableViews.h"
#include "vexaguitoolkit/ObjectSingleton.h"
#include "vexaguitoolkit/WaitWatcher.h"
#include "viewdeck/LocalLogManager.h"
#include "viewdeck/PermissionManager.h"

namespace Log {
namespace {

const char kLocalLogFormClass[] = "CLocalLogWidgetClass";
const char kAllUsers[] = "All";
const char kSearchAnimation[] = ":/VexaGUIToolkit/Dialog/Images/Dialog/Loading.gif";
const char kBackupAnimation[] = ":/VexaOrbit/Dialog/Images/Public/Control/Dialog/Loading.gif";
const char kPlayerProgram[] = "../Player\\Player.exe";

constexpr int kFormWidth = 1155;
constexpr int kFormHeight = 815;
constexpr int kLogSearchFunction = 3;
constexpr int kSearchStartedCode = 1300;
constexpr int kBackupAttemptedCode = 1400;
constexpr int kSystemLogBit = 1;
constexpr int kOperationLogBit = 2;
constexpr int kSortRole = 396;
constexpr int kSearchLineLength = 32;
constexpr int kCaptureFile = 0;
constexpr int kClipFile = 1;

// Allowed dates of the range: from, and up to (the last month ends on the 30th at start-up, on
// the 31st after a calendar switch); the Nepali ones likewise.
const QDate kFirstDate(1971, 1, 1);
constexpr int kLastYear = 2050;
constexpr int kFirstNepaliYear = 2000;
constexpr int kLastNepaliYear = 2090;
constexpr int kLastDayAtStart = 30;
constexpr int kLastDayAfterSwitch = 31;
const char kRowTimeFormat[] = "yyyy-MM-dd hh:mm:ss";

QString utf8(const std::string& text) { return QString::fromStdString(text); }

ViewDeck::CPermissionManager* permissionManager()
{
    return VexaGUIToolkit::CObjectSingleton<ViewDeck::CPermissionManager>::Instance();
}

void writeOperationLog(int code)
{
    Keel::CSingleton<ViewDeck::CLocalLogManager>::Instance().writeOtherLog(code);
}

void notice(const QString& text, QWidget* parent)
{
    ViewDeck::CInformationMgr::ShowInformationAtScreenRightBottom(text, parent, false, false, false);
}

QDateTime plusYears(const QDateTime& moment, int years)
{
    return QDateTime(moment.date().addYears(years), moment.time(), moment.timeSpec());
}

// What a backup's writing came to: a writer's BackupResult, or one of these.
constexpr int kNoResult = -1;      // the writer reported nothing
constexpr int kFileNotMade = -2;   // the CSV file could not be made: nothing was attempted

// Writes the fetched entries to path in the format its suffix names; what came of it. Touches no
// widget and nothing of the window: the backup's worker runs it.
int writeBackupFile(const QString& path, std::vector<protocol::LogData>& entries)
{
    std::atomic<int> written{kNoResult};
    const auto keep = [&written](int result) { written = result; };
    if (path.endsWith(QStringLiteral(".xml"), Qt::CaseInsensitive)) {
        CLogWriteThread writer;
        writer.setFilePath(path);
        writer.setLogData(std::move(entries));  // not needed here afterwards
        QObject::connect(&writer, &CLogWriteThread::signalSendWriteOver, keep);
        writer.start(QThread::InheritPriority);
        writer.wait();
    } else {
        CCSVParser parser(nullptr);
        QObject::connect(&parser, &CCSVParser::signalWriteOver, keep);
        if (!parser.openFile(path)) {
            return kFileNotMade;
        }
        parser.writeLogs(entries);
        parser.exportFile();
        parser.closeFile();
    }
    return written.load();
}

// A failure's notice: what failed, why (when known) and what follows (when anything does).
QString failureText(const QString& failed, const QString& why, const QString& then)
{
    QStringList lines{failed};
    if (!why.isEmpty()) {
        lines << why;
    }
    if (!then.isEmpty()) {
        lines << then;
    }
    return lines.join(QLatin1Char('\n'));
}

}  // namespace

std::string CLocalLogWidget::columnKey(int column)
{
    return CLogSearchConditions::sortKey(column);
}

CLocalLogWidget::CLocalLogWidget(LogFetches fetches, QWidget* parent)
    : QWidget(parent, Qt::FramelessWindowHint), m_fetches(std::move(fetches))
{
    setupUi();
    setStyleSheet(logStyleSheet());
    qRegisterMetaType<VexaGUIToolkit::CalendarType>("CalendarType");
    CSwitchUserMgr::Instance().addObserver(this);
    connect(this, &CLocalLogWidget::signalUpdateFramePermession, this, &CLocalLogWidget::onUpdateFramePermession);
    connect(&CSignalTransmit::Instance(), &CSignalTransmit::signalUpdatUserListInfo, this,
            &CLocalLogWidget::onUpdateUsers);
    // initWidget asks for the user list once: a second fetch at start would bring the same list.
    initWidget();
    applyPermission();
}

CLocalLogWidget::~CLocalLogWidget()
{
    // Off the fan-out first: removeObserver waits for a pass in progress, so no call comes later.
    CSwitchUserMgr::Instance().removeObserver(this);
    // A user fetch still running ends within its own wait and touches nothing of the window.
    delete m_snapshot;
    m_snapshot = nullptr;
}

QPushButton* CLocalLogWidget::searchButton() const { return m_pPushButtonSearch; }

CLogFilterWidget* CLocalLogWidget::popup(int column) const
{
    return m_binding->popup(column);
}

void CLocalLogWidget::setupUi()
{
    nameForm(this, kLocalLogFormClass);
    horizontalLayout = formLayout<QHBoxLayout>(this, "horizontalLayout", QMargins(), 0);
    contentwidget = formWidget<QWidget>(this, "contentwidget");
    horizontalLayout_2 = formLayout<QHBoxLayout>(contentwidget, "horizontalLayout_2", QMargins(), 0);

    // The query on the left.
    m_pLeftWidget = formWidget<QWidget>(contentwidget, "m_pLeftWidget");
    m_pLeftWidget->setFixedWidth(260);
    gridLayout_2 = formLayout<QGridLayout>(m_pLeftWidget, "gridLayout_2", QMargins(10, 16, 10, 16), 16);
    pTimeLabel = formWidget<QLabel>(m_pLeftWidget, "pTimeLabel");
    gridLayout_2->addWidget(pTimeLabel, 0, 0);
    m_pPushButtonSearch = formWidget<VexaGUIToolkit::CCommandButton>(m_pLeftWidget, "m_pPushButtonSearch");
    m_pPushButtonSearch->setFixedSize(240, 32);
    gridLayout_2->addWidget(m_pPushButtonSearch, 8, 0);
    m_pLineEditDateRange = formWidget<VexaGUIToolkit::CRangeDateTimeEdit>(m_pLeftWidget, "m_pLineEditDateRange");
    m_pLineEditDateRange->setFixedHeight(32);
    gridLayout_2->addWidget(m_pLineEditDateRange, 1, 0);
    pUserNameLabel = formWidget<QLabel>(m_pLeftWidget, "pUserNameLabel");
    gridLayout_2->addWidget(pUserNameLabel, 2, 0);
    pLogTyleLabel = formWidget<QLabel>(m_pLeftWidget, "pLogTyleLabel");
    gridLayout_2->addWidget(pLogTyleLabel, 4, 0);
    m_pComboBoxUser = formWidget<VexaGUIToolkit::C3ComboBox>(m_pLeftWidget, "m_pComboBoxUser");
    m_pComboBoxUser->setFixedSize(240, 32);
    gridLayout_2->addWidget(m_pComboBoxUser, 3, 0);
    m_pCheckBoxSystemLog = formWidget<VexaGUIToolkit::CCheckBox>(m_pLeftWidget, "m_pCheckBoxSystemLog");
    m_pCheckBoxSystemLog->setFixedHeight(24);
    gridLayout_2->addWidget(m_pCheckBoxSystemLog, 6, 0);
    verticalSpacer = new QSpacerItem(20, 431, QSizePolicy::Minimum, QSizePolicy::Expanding);
    gridLayout_2->addItem(verticalSpacer, 7, 0);
    m_pCheckBoxOperatorLog = formWidget<VexaGUIToolkit::CCheckBox>(m_pLeftWidget, "m_pCheckBoxOperatorLog");
    m_pCheckBoxOperatorLog->setFixedHeight(24);
    gridLayout_2->addWidget(m_pCheckBoxOperatorLog, 5, 0);
    horizontalLayout_2->addWidget(m_pLeftWidget);

    // The gap with the button that folds the query away.
    m_widgetGap = formWidget<QWidget>(contentwidget, "m_widgetGap");
    m_widgetGap->setFixedWidth(8);
    gridLayout_3 = formLayout<QGridLayout>(m_widgetGap, "gridLayout_3", QMargins(), 0);
    m_pBtnShrink = formWidget<QPushButton>(m_widgetGap, "m_pBtnShrink");
    m_pBtnShrink->setFixedSize(9, 60);
    gridLayout_3->addWidget(m_pBtnShrink, 0, 0);
    horizontalLayout_2->addWidget(m_widgetGap);

    // The results on the right.
    m_pRightWidget = formWidget<QWidget>(contentwidget, "m_pRightWidget");
    gridLayout = formLayout<QGridLayout>(m_pRightWidget, "gridLayout", QMargins(10, 9, 10, 9));
    m_pTableLog = formWidget<VexaGUIToolkit::CMultiPageServerTableView>(m_pRightWidget, "m_pTableLog");
    gridLayout->addWidget(m_pTableLog, 1, 0, 1, 4);
    m_pToolBtnLogbackup = formWidget<VexaGUIToolkit::CToolPushButton>(m_pRightWidget, "m_pToolBtnLogbackup");
    m_pToolBtnLogbackup->setFixedHeight(32);
    gridLayout->addWidget(m_pToolBtnLogbackup, 0, 0);
    horizontalSpacer = new QSpacerItem(538, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    gridLayout->addItem(horizontalSpacer, 0, 2);
    m_pLineEditSearch = formWidget<VexaGUIToolkit::CFilterLineEdit>(m_pRightWidget, "m_pLineEditSearch");
    m_pLineEditSearch->setFixedSize(240, 32);
    gridLayout->addWidget(m_pLineEditSearch, 0, 3);
    horizontalLayout_2->addWidget(m_pRightWidget);

    horizontalLayout->addWidget(contentwidget);
    retranslateUi();
    setKeyboardOrder();
    fitToScreen();
}

void CLocalLogWidget::setKeyboardOrder()
{
    // Tab goes through the controls as they are drawn: the query from top to bottom, then the
    // results (backup, search line, the table as one stop, its pager). The shrink button is a
    // handle between the halves, left to the mouse.
    m_pBtnShrink->setFocusPolicy(Qt::NoFocus);
    const QList<QWidget*> drawn{m_pLineEditDateRange, m_pComboBoxUser,    m_pCheckBoxOperatorLog,
                                m_pCheckBoxSystemLog, m_pPushButtonSearch, m_pToolBtnLogbackup,
                                m_pLineEditSearch,    m_pTableLog};
    for (int at = 1; at < drawn.size(); ++at) {
        setTabOrder(drawn[at - 1], drawn[at]);
    }
}

void CLocalLogWidget::fitToScreen()
{
    // The form's size where the screen's available area holds it (the window system places it);
    // on a smaller screen the whole area, since the window would otherwise put Search and the
    // pager off the screen.
    const QSize form(kFormWidth, kFormHeight);
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen != nullptr ? screen->availableGeometry() : QRect();
    if (area.isEmpty() || (form.width() <= area.width() && form.height() <= area.height())) {
        resize(form);
        return;
    }
    setGeometry(QRect(area.topLeft(), form.boundedTo(area.size())));
}

void CLocalLogWidget::retranslateUi()
{
    setWindowTitle(QCoreApplication::translate(kLocalLogFormClass, "Form"));
    pTimeLabel->setText(QCoreApplication::translate(kLocalLogFormClass, "Time"));
    m_pPushButtonSearch->setText(QCoreApplication::translate(kLocalLogFormClass, "Search"));
    pUserNameLabel->setText(QCoreApplication::translate(kLocalLogFormClass, "UserName"));
    pLogTyleLabel->setText(QCoreApplication::translate(kLocalLogFormClass, "LogType"));
    m_pCheckBoxSystemLog->setText(QCoreApplication::translate(kLocalLogFormClass, "SystemLog"));
    m_pCheckBoxOperatorLog->setText(QCoreApplication::translate(kLocalLogFormClass, "OperationLog"));
    m_pToolBtnLogbackup->setText(QCoreApplication::translate(kLocalLogFormClass, "LogBackups"));
    m_pBtnShrink->setText(QString());
}

void CLocalLogWidget::initWidget()
{
    // The range: today, within the allowed dates, in the suite's calendar.
    m_pLineEditDateRange->SetRangeLimit(1, 1);
    m_pLineEditDateRange->SetRangeEnable(true);
    const QDate today = QDate::currentDate();
    const QDateTime start(today, QTime(0, 0, 0));
    const QDateTime end(today, QTime(23, 59, 59));
    const VexaGUIToolkit::CalendarType calendar = VexaGUIToolkit::CCalendarManager::GetCalendarType();
    const bool known = calendar == VexaGUIToolkit::Nepali || calendar == VexaGUIToolkit::ThaiBuddhist;
    showRange(known ? calendar : VexaGUIToolkit::Gregorian, start, end, kLastDayAtStart);
    m_calendarMode = known ? calendar : VexaGUIToolkit::Gregorian;

    m_search = new CLogSearch(m_fetches.search, m_fetches.backup, this);
    m_search->setRunner([this](CLogSearch::Request request, const std::function<void()>& job,
                               const std::function<bool()>& cancel) { runBehindDialog(request, job, cancel); });
    connect(m_search, &CLogSearch::resultReady, this, &CLocalLogWidget::showData);
    connect(m_search, &CLogSearch::requestFailed, this, &CLocalLogWidget::onRequestFailed);
    connect(m_search, &CLogSearch::requestFinished, this, [this](CLogSearch::Request request, bool ok) {
        if (request == CLogSearch::Search || request == CLogSearch::Filter) {
            // The arrow shows the sort of the rows shown, also after a request that failed.
            m_pTableLog->SetSortIndicator(m_search->conditions().sortColumn(), sortOrder());
        }
        if (!ok && request == CLogSearch::Page) {
            showPager();  // a page size that was not applied goes back to the one shown
        }
    });

    m_model = new CClientLogModel(this);
    m_proxy = new VexaGUIToolkit::CMutilColumnFilterProxyModel(this);
    m_proxy->setDynamicSortFilter(false);
    m_proxy->setSourceModel(m_model);
    m_proxy->setSortRole(kSortRole);
    m_pTableLog->SetModel(m_proxy);

    connect(&m_users, &QFutureWatcher<UserList>::finished, this, &CLocalLogWidget::showUsers);
    // Until a first list is in, "All" would stand for no user at all: Search waits. A list fetched
    // again leaves Search acting on the users shown.
    m_pPushButtonSearch->setEnabled(false);
    loadUsers();
    m_pCheckBoxSystemLog->setChecked(true);
    m_pCheckBoxOperatorLog->setChecked(true);

    VexaGUIToolkit::CTableView* view = m_pTableLog->GetTableView();
    connect(m_pToolBtnLogbackup, &QPushButton::clicked, this, &CLocalLogWidget::onBackupBtnClicked);
    connect(m_pPushButtonSearch, &QPushButton::clicked, this, &CLocalLogWidget::onSearchBtnClicked);
    connect(view, &VexaGUIToolkit::CTableView::SignalHeaderPixmapClicked, this, &CLocalLogWidget::onHeadPixmapClicked);
    connect(m_pTableLog, &VexaGUIToolkit::CMultiPageServerTableView::SiganlFilterConditionChanged, this,
            &CLocalLogWidget::onPageInfoChanged);
    connect(m_pTableLog, &VexaGUIToolkit::CMultiPageServerTableView::SignalTableHeaderClicked, this,
            &CLocalLogWidget::onTableHeaderClicked);
    connect(m_pTableLog, &VexaGUIToolkit::CMultiPageServerTableView::SignalPageBeyondLast, this,
            [this](int pageNo, int pageCount) { notice(tr("ThePageDoesNotExist").arg(pageNo).arg(pageCount), this); });
    connect(view, &VexaGUIToolkit::CTableView::SignalClicked, this, &CLocalLogWidget::OnClickAction);
    connect(m_pBtnShrink, &QPushButton::clicked, this, &CLocalLogWidget::onShrinkBtnClicked);

    m_binding = new CLogTableBinding(this, view, m_model, LogTable::Search, QStringLiteral("CLocalLogWidget"));
    connect(m_binding, &CLogTableBinding::signalFilter, this, &CLocalLogWidget::onFilter);
    m_pTableLog->SetSortingEnabled(true, 0);

    m_pToolBtnLogbackup->setVisible(true);
    horizontalSpacer->changeSize(0, 0);

    m_pLineEditSearch->setValidator(new VexaGUIToolkit::CRegExpValidator(kSearchLineLength, this));
    connect(m_pLineEditSearch, &VexaGUIToolkit::CFilterLineEdit::SignalFilterChanged, this,
            &CLocalLogWidget::onWidgetFilter);

    connect(VexaGUIToolkit::CObjectSingleton<VexaGUIToolkit::CCalendarManager>::Instance(),
            &VexaGUIToolkit::CCalendarManager::signalCalendarTypeChanged, this, &CLocalLogWidget::onCalendarTypeChanged);
}

void CLocalLogWidget::loadUsers()
{
    if (m_users.isRunning()) {
        m_usersAgain = true;  // the list may have changed since that fetch started
        return;
    }
    const auto fetch = m_fetches.users;
    m_users.setFuture(QtConcurrent::run([fetch] {
        UserList list;
        CLogSearch::Failure failure;
        // Without a fetch there is nobody to list: "All" alone.
        list.fetched = !fetch || fetch(list.users, failure);
        list.failure = QString::fromStdString(failure.message);
        return list;
    }));
}

void CLocalLogWidget::showUsers()
{
    UserList list = m_users.result();
    if (list.fetched) {
        // The user picked stays picked while the list still holds him.
        const QVariant picked = m_pComboBoxUser->currentData();
        m_pComboBoxUser->clear();
        m_pComboBoxUser->addItem(tr("All"), QString::fromLatin1(kAllUsers));
        std::stable_sort(list.users.begin(), list.users.end(),
                         [](const protocol::UserInfo& a, const protocol::UserInfo& b) { return a.type < b.type; });
        for (const protocol::UserInfo& user : list.users) {
            m_pComboBoxUser->addItem(utf8(user.sname), utf8(user.guid));
        }
        m_pComboBoxUser->setCurrentIndex(std::max(0, m_pComboBoxUser->findData(picked)));
    } else {
        // The box keeps what it showed ("All" alone before a first list, which then searches
        // without naming users); the notice says why and what follows: the list is not asked for
        // again until the framework tells of a change.
        if (m_pComboBoxUser->count() == 0) {
            m_pComboBoxUser->addItem(tr("All"), QString::fromLatin1(kAllUsers));
        }
        const QString then = m_pComboBoxUser->count() == 1 ? tr("TheUserBoxOffersAllUntilTheFrameworkSendsTheUserListAgain")
                                                           : tr("TheUserBoxKeepsTheUsersShownBefore");
        notice(failureText(tr("TheUserListCouldNotBeFetched"), list.failure, then), this);
    }
    m_pPushButtonSearch->setEnabled(true);
    if (m_usersAgain) {
        m_usersAgain = false;
        loadUsers();
        return;
    }
    emit signalUsersLoaded();
}

void CLocalLogWidget::applyPermission()
{
    const bool allowed = permissionManager()->zidoriFunPermission(kLogSearchFunction, 0, this, 0);
    m_pLeftWidget->setEnabled(allowed);
    m_pRightWidget->setEnabled(allowed);
}

void CLocalLogWidget::updateSwitchUser(const Param& param)
{
    if (param.type == 1) {
        emit signalUpdateFramePermession();
    }
}

void CLocalLogWidget::onUpdateFramePermession()
{
    loadUsers();
    applyPermission();
}

void CLocalLogWidget::onUpdateUsers() { loadUsers(); }

void CLocalLogWidget::onSearchBtnClicked()
{
    if (!m_pPushButtonSearch->isEnabled()) {
        return;  // the first user list is not in yet
    }
    // The framework counts Gregorian dates, whatever calendar the range shows.
    QDateTime begin;
    QDateTime end;
    gregorianRange(begin, end);
    const std::string user = m_pComboBoxUser->currentData().toString().toStdString();

    protocol::LogQueryCondition query;
    query.beginTime = begin.toString(Qt::ISODate).toStdString();
    query.endTime = end.toString(Qt::ISODate).toStdString();
    if (user == kAllUsers) {
        for (int item = 1; item < m_pComboBoxUser->count(); ++item) {
            query.userGUIDList.push_back(m_pComboBoxUser->itemData(item).toString().toStdString());
        }
    } else {
        query.userGUIDList.push_back(user);
    }
    query.logType = (m_pCheckBoxOperatorLog->isChecked() ? kOperationLogBit : 0) +
                    (m_pCheckBoxSystemLog->isChecked() ? kSystemLogBit : 0);
    // A new search drops the column filters and sorts newest first, once it is answered.
    m_flags = ResultFlags{true, true};
    m_search->search(query, m_pTableLog->GetPageSize());
    writeOperationLog(kSearchStartedCode);
}

Qt::SortOrder CLocalLogWidget::sortOrder() const
{
    return m_search->conditions().descending() ? Qt::DescendingOrder : Qt::AscendingOrder;
}

void CLocalLogWidget::onPageInfoChanged(int iPageSize, int iPageNo)
{
    // Another page of the same result, as the framework sorted and filtered it. Its reply offers no
    // filter values: the popups keep theirs.
    m_flags = ResultFlags{};
    m_search->page(iPageSize, iPageNo);
}

void CLocalLogWidget::onTableHeaderClicked(int iColumn)
{
    if (iColumn == CClientLogModel::OperationColumn || columnKey(iColumn).empty()) {
        // Not sortable: the arrow stays where the rows are sorted.
        m_pTableLog->SetSortIndicator(m_search->conditions().sortColumn(), sortOrder());
        return;
    }
    if (m_model->rowCount() == 0) {
        m_pTableLog->SetSortIndicator(m_search->conditions().sortColumn(), sortOrder());
        return;
    }
    requestFiltered(iColumn);
}

void CLocalLogWidget::onFilter(int iIndex)
{
    // Only the popup that was confirmed or reset changes its column's filter: a popup opened and
    // closed without a button keeps the filter its column had. The change holds once the
    // framework has answered it.
    CLogSearch::FilterChange change;
    if (m_binding->takeChoice(iIndex, change.reset, change.values)) {
        change.column = iIndex;
    }
    // A filter keeps the sort the table shows.
    requestFiltered(m_search->conditions().sortColumn(), change.column >= 0 ? &change : nullptr);
}

void CLocalLogWidget::requestFiltered(int sortColumn, const CLogSearch::FilterChange* change)
{
    const Qt::SortOrder order = m_pTableLog->GetSortOrder();
    if (sortColumn != m_search->conditions().sortColumn()) {
        m_pTableLog->SetSortIndicator(sortColumn, order);
    }
    m_flags = ResultFlags{true, false};
    if (!m_search->filter(m_pTableLog->GetPageSize(), sortColumn, order == Qt::DescendingOrder, change) &&
        change != nullptr) {
        // The popup and the header show the filter still in force, not the choice that failed.
        m_binding->showFilterInForce(change->column, m_search->conditions().filter(change->column));
    }
}

void CLocalLogWidget::onHeadPixmapClicked(int iIndex)
{
    m_binding->openPopup(iIndex);
}

void CLocalLogWidget::runBehindDialog(CLogSearch::Request request, const std::function<void()>& job,
                                      const std::function<bool()>& cancel)
{
    // The fetch and a backup's writing run on a worker behind the processing dialog; the window
    // keeps repainting however long the framework takes or however many entries come. A backup's
    // wait for its entries can be cancelled (Cancel or Escape), as it can last minutes.
    const QString animation = QString::fromLatin1(request == CLogSearch::Backup ? kBackupAnimation : kSearchAnimation);
    VexaGUIToolkit::CCancellableWait::run(job, cancel, this, animation, tr("Processing"), tr("Cancel"));
}

void CLocalLogWidget::showData()
{
    protocol::LogFilterConditionSupportedData* result = m_search->result();
    if (result == nullptr) {
        return;
    }
    std::vector<protocol::LogData>& rows = result->logDataList;
    if (m_calendarMode == VexaGUIToolkit::ThaiBuddhist) {
        for (protocol::LogData& row : rows) {
            row.time = VexaGUIToolkit::TextGregorianToTextThai(utf8(row.time)).toStdString();
        }
    } else if (m_calendarMode == VexaGUIToolkit::Nepali) {
        const QString format = QString::fromLatin1(kRowTimeFormat);
        for (protocol::LogData& row : rows) {
            row.time = VexaGUIToolkit::TextQDateToNepal(utf8(row.time), format).toStdString();
        }
    }
    m_model->setLogData(rows);
    showPager();

    if (m_flags.resetIcons) {
        m_binding->clear();  // a new search: its popups start afresh
    }
    if (m_flags.refreshOffered) {
        updateFilterValues(result->logFilterConditionSupported);
    }
    if (m_flags.resetIcons) {
        m_binding->showFilterIconsForRows();
    }
}

void CLocalLogWidget::showPager()
{
    const protocol::LogFilterConditionSupportedData* result = m_search->result();
    if (result == nullptr) {
        return;
    }
    // Telling the pager what is shown must not ask for a page.
    disconnect(m_pTableLog, &VexaGUIToolkit::CMultiPageServerTableView::SiganlFilterConditionChanged, this,
               &CLocalLogWidget::onPageInfoChanged);
    m_pTableLog->SetFilterCondition(result->total, result->pageNo, result->pageSize);
    connect(m_pTableLog, &VexaGUIToolkit::CMultiPageServerTableView::SiganlFilterConditionChanged, this,
            &CLocalLogWidget::onPageInfoChanged);
}

void CLocalLogWidget::onRequestFailed(CLogSearch::Request request, const QString& message, bool refused)
{
    QString failed;
    switch (request) {
    case CLogSearch::Search:
        failed = tr("TheSearchFailed");
        break;
    case CLogSearch::Page:
        failed = tr("ThePageRequestFailed");
        break;
    case CLogSearch::Filter:
        failed = tr("TheFilterOrSortRequestFailed");
        break;
    case CLogSearch::Backup:
        m_backupFailure = message;  // said with the backup's other outcomes
        m_backupRefused = refused;
        return;
    }
    // The table keeps the rows it showed; the notice says that they are the earlier result.
    notice(failureText(failed, message, tr("TheTableStillShowsThePreviousResult")), this);
}

void CLocalLogWidget::updateFilterValues(const protocol::LogFilterConditionSupported& offered)
{
    std::map<int, std::vector<std::string>> values;
    for (const LogColumnDeclaration& column : logColumns()) {
        if (hasValuePopup(column.column, LogTable::Search)) {
            values[column.column] = offered.*(column.offered);
        }
    }
    m_binding->setColumnValues(std::move(values));
}

void CLocalLogWidget::OnClickAction(const QModelIndex& miIndex, VexaGUIToolkit::CItemDataRole enumType)
{
    if (enumType != VexaGUIToolkit::PixmapClickRole || !miIndex.isValid()) {
        return;
    }
    const QString picture = miIndex.data(VexaGUIToolkit::PictureFileRole).toString();
    const QString clip = miIndex.data(VexaGUIToolkit::VideoFileRole).toString();
    if (!picture.isEmpty()) {
        showCapture(picture);
    } else if (!clip.isEmpty()) {
        playClip(clip);
    }
}

QString CLocalLogWidget::localFile(int type, const QString& guid) const
{
    std::string path;
    if (!m_fetches.localFile || !m_fetches.localFile(type, guid.toStdString(), path)) {
        return QString();
    }
    return utf8(path);
}

void CLocalLogWidget::showCapture(const QString& pictureGuid)
{
    if (m_snapshot == nullptr) {
        m_snapshot = new VexaGUIToolkit::CSnapShotDialog(this);
    }
    const QString path = localFile(kCaptureFile, pictureGuid);
    if (path.isEmpty()) {
        return;
    }
    m_snapshot->SetSnapFile(path);
    m_snapshot->show();
    m_snapshot->raise();
}

void CLocalLogWidget::playClip(const QString& clipGuid)
{
    const QString found = localFile(kClipFile, clipGuid);
    if (found.isEmpty()) {
        return;
    }
    // The player gets the language, 0 and the clip's path, each as one argument, whatever the
    // path holds.
    const std::string path = Keel::UTF8ToLocal(found.toStdString());
    const int language = Keel::CSingleton<tessera::CConfigMgr>::Instance().getLanguage();
    Keel::ProcessUtil::LaunchApp(Keel::FileUtil::GetCurExeDir() + kPlayerProgram, {std::to_string(language), "0", path},
                                 false, false, nullptr);
}

void CLocalLogWidget::onBackupBtnClicked()
{
    if (m_model->rowCount() == 0) {
        notice(tr("NoLogToBackup"), this);
        return;
    }
    CLogBackup dialog(this);
    connect(&dialog, &CLogBackup::signalAccepted, this, &CLocalLogWidget::onLogBackUp);
    dialog.exec();
}

void CLocalLogWidget::onLogBackUp(const QString& strXmlName)
{
    if (strXmlName.isEmpty()) {
        return;
    }
    const bool xml = strXmlName.endsWith(QStringLiteral(".xml"), Qt::CaseInsensitive);
    const bool csv = strXmlName.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive);
    if (!xml && !csv) {
        ViewDeck::CInformationMgr::ShowInfoAtRightBottomANDAddEvent(tr("TheFormatIsNotSupported"), this);
        return;
    }
    // Before anything is fetched: a file cannot be made in a folder that is missing or closed.
    const QFileInfo folder(QFileInfo(strXmlName).absolutePath());
    if (!folder.isDir() || !folder.isWritable()) {
        // A zero-width space after each separator lets a long path wrap in the notice.
        const QString path = QDir::toNativeSeparators(folder.filePath()).replace(QDir::separator(),
                                                                                  QString(QDir::separator()) + QChar(0x200B));
        notice(tr("TheFolderCannotBeWritten").arg(path), this);
        return;
    }
    m_backupFailure.clear();
    m_backupRefused = false;
    m_flags = ResultFlags{};  // a page asked for again first keeps the popups as they are
    // The writing runs on the backup's worker, which may outlive a cancelled wait: it shares
    // only the path and its outcome.
    auto outcome = std::make_shared<std::atomic<int>>(kNoResult);
    const CLogSearch::BackupEnd end =
        m_search->backup([path = strXmlName, outcome](std::vector<protocol::LogData>& entries) {
            *outcome = writeBackupFile(path, entries);
        });
    switch (end) {
    case CLogSearch::BackupEnd::Busy:
        return;
    case CLogSearch::BackupEnd::Cancelled:
        // Nothing was written, and nothing will be: the entries that come later are dropped. The
        // store may still be preparing them, and a search meanwhile may wait for it: the notice
        // says so.
        notice(tr("TheBackupWasCancelled"), this);
        break;
    case CLogSearch::BackupEnd::Failed: {
        // The reason, and the way out: when the framework refused (a result too large to send),
        // a narrower search, since the backup takes the last search's entries; otherwise the
        // reason says what to do.
        notice(failureText(tr("BackupFailed"), m_backupFailure,
                           m_backupRefused ? tr("TheBackupTakesTheLastSearchsFilters") : QString()),
               this);
        break;
    }
    case CLogSearch::BackupEnd::Written:
        if (outcome->load() == kFileNotMade) {
            notice(tr("TheFileIsOpenedPleaseCloseItAndTryAgain"), this);
            return;  // nothing was attempted on the file
        }
        onWriteOver(outcome->load());
        break;
    }
    writeOperationLog(kBackupAttemptedCode);
}

void CLocalLogWidget::onWriteOver(int iErrorCode)
{
    emit signalStopChase();
    // The words of each writer's result (BackupResult); any other is unknown.
    static const std::map<int, const char*> kWords{
        {BackupNotOpened, "OpeningFileFailed"},
        {BackupWritten, "BackupingSucceeded"},
        {BackupNotWritten, "TheBackupFileCouldNotBeWritten"},
        {BackupNoRoom, "TheBackupFileCouldNotBeWrittenTheDiskIsFull"},
    };
    const auto words = kWords.find(iErrorCode);
    notice(tr(words != kWords.end() ? words->second : "UnknownError"), this);
}

void CLocalLogWidget::onWidgetFilter(const QString& strText)
{
    m_proxy->SetCoustomFilter(QRegExp(strText.trimmed(), Qt::CaseInsensitive, QRegExp::FixedString));
    m_proxy->setFilterRegExp(QRegExp());
    m_pTableLog->GetTableView()->setCurrentIndex(m_proxy->index(0, 0));
}

void CLocalLogWidget::onCalendarTypeChanged(VexaGUIToolkit::CalendarType eType)
{
    if (eType == m_calendarMode) {
        return;
    }
    // Switches between the Nepali and the Thai calendar convert nothing: the range keeps the
    // calendar it is shown in, and searches still send it in Gregorian dates.
    const auto drawn = [](int calendar) {
        return calendar == VexaGUIToolkit::Nepali || calendar == VexaGUIToolkit::ThaiBuddhist;
    };
    if ((m_calendarMode == VexaGUIToolkit::Gregorian && drawn(eType)) ||
        (eType == VexaGUIToolkit::Gregorian && drawn(m_calendarMode))) {
        QDateTime start;
        QDateTime end;
        gregorianRange(start, end);
        showRange(eType, start, end, kLastDayAfterSwitch);
    }
    m_calendarMode = eType;
}

void CLocalLogWidget::onShrinkBtnClicked()
{
    if (!m_pLeftWidget->isHidden()) {
        m_pLeftWidget->hide();
        m_pBtnShrink->setStyleSheet(QStringLiteral(
            "QPushButton{ border-image: url(:/Log/Images/SepShow_nor.svg); }QPushButton:hover{ border-image: "
            "url(:/Log/Images/SepShow_hov.svg); }"));
    } else {
        m_pLeftWidget->show();
        m_pBtnShrink->setStyleSheet(QStringLiteral(
            "QPushButton{ border-image: url(:/Log/Images/SepHide_nor.svg); }QPushButton:hover{ border-image: "
            "url(:/Log/Images/SepHide_hov.svg); }"));
    }
}

void CLocalLogWidget::showRange(int calendar, const QDateTime& start, const QDateTime& end, int lastDay)
{
    if (calendar == VexaGUIToolkit::Nepali) {
        const VexaGUIToolkit::NepaliDate startDate = VexaGUIToolkit::QDateToNepal(start.date());
        const VexaGUIToolkit::NepaliDate endDate = VexaGUIToolkit::QDateToNepal(end.date());
        if (startDate.isValid() && endDate.isValid()) {
            m_pLineEditDateRange->setMaxMinDateNepal(VexaGUIToolkit::NepaliDate{kLastNepaliYear, 12, lastDay},
                                                     VexaGUIToolkit::NepaliDate{kFirstNepaliYear, 1, 1});
            m_pLineEditDateRange->SetDateTimeRangeNepal(startDate, start.time(), endDate, end.time());
            m_rangeCalendar = VexaGUIToolkit::Nepali;
            return;
        }
        // No Nepali form for these dates: the range is shown Gregorian rather than wrong.
        calendar = VexaGUIToolkit::Gregorian;
    }
    const int years = calendar == VexaGUIToolkit::ThaiBuddhist ? VexaGUIToolkit::kThaiYearOffset : 0;
    m_pLineEditDateRange->setMaxMinDate(QDate(kLastYear + years, 12, lastDay), kFirstDate.addYears(years));
    m_pLineEditDateRange->SetDateTimeRange(plusYears(start, years), plusYears(end, years));
    m_rangeCalendar = calendar;
}

void CLocalLogWidget::gregorianRange(QDateTime& start, QDateTime& end) const
{
    if (m_pLineEditDateRange->isNepali()) {
        VexaGUIToolkit::NepaliDate startDate;
        VexaGUIToolkit::NepaliDate endDate;
        QTime startTime;
        QTime endTime;
        m_pLineEditDateRange->GetDateTimeRangeNepal(startDate, startTime, endDate, endTime);
        // The edit keeps its dates days of the table, so each has a Gregorian date.
        start = QDateTime(VexaGUIToolkit::NepalToQDate(startDate), startTime);
        end = QDateTime(VexaGUIToolkit::NepalToQDate(endDate), endTime);
        return;
    }
    m_pLineEditDateRange->GetDateTimeRange(start, end);
    if (m_rangeCalendar == VexaGUIToolkit::ThaiBuddhist) {
        start = plusYears(start, -VexaGUIToolkit::kThaiYearOffset);
        end = plusYears(end, -VexaGUIToolkit::kThaiYearOffset);
    }
}

}  // namespace Log
