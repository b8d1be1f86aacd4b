#pragma once

#include <QMap>
#include <QModelIndex>
#include <QString>
#include <QFutureWatcher>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "JSONStruct/LogRecords.h"
#include "logdata/LogSearch.h"
#include "logical/Communication/LogFetches.h"
#include "logical/Communication/SwitchUserMgr.h"
#include "vexaguitoolkit/CalendarManager.h"
#include "vexaguitoolkit/ItemDataRole.h"

class QGridLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QSpacerItem;

namespace VexaGUIToolkit {
class C3ComboBox;
class CCheckBox;
class CCommandButton;
class CFilterLineEdit;
class CMultiPageServerTableView;
class CMutilColumnFilterProxyModel;
class CRangeDateTimeEdit;
class CSnapShotDialog;
class CToolPushButton;
}  // namespace VexaGUIToolkit

namespace Log {

class CClientLogModel;
class CLogFilterWidget;
class CLogTableBinding;

// The log search window ("LogSearch"): the user picks a time range, a user (or all) and the log
// kinds, and the window's search object (CLogSearch over the search and backup fetches the
// window is made with) asks the framework for the logs page by page, each fetch on a worker of
// Qt's global pool behind a modal processing dialog. The user list is fetched on a worker too;
// Search waits for the first list (a list fetched again leaves it acting on the users shown).
// Sorting, paging and the column filters go to the
// framework with the last search's query; the search line filters the page shown. A row's capture opens
// in the snapshot dialog and its clip in the player; the found logs can be backed up to an XML
// or CSV file. Lives on the GUI thread; only updateSwitchUser is called on another.
class CLocalLogWidget : public QWidget, public CSwitchUserMgrObserver {
    Q_OBJECT
public:
    explicit CLocalLogWidget(LogFetches fetches, QWidget* parent = nullptr);
    ~CLocalLogWidget() override;

    // Columns of the table (CClientLogModel's) and their search keys: the sort key of a column,
    // empty for any number outside 0 to 9.
    static std::string columnKey(int column);

    // The switch-user fan-out (the notify loop's thread): type 1 asks, through a queued signal,
    // for the user list and the permission to be applied again.
    void updateSwitchUser(const Param& param) override;

    // What the window holds, for its owner and its tests.
    CClientLogModel* model() const { return m_model; }
    VexaGUIToolkit::CMutilColumnFilterProxyModel* proxy() const { return m_proxy; }
    VexaGUIToolkit::CMultiPageServerTableView* table() const { return m_pTableLog; }
    VexaGUIToolkit::CRangeDateTimeEdit* dateRange() const { return m_pLineEditDateRange; }
    VexaGUIToolkit::C3ComboBox* userBox() const { return m_pComboBoxUser; }
    VexaGUIToolkit::CCheckBox* systemLogBox() const { return m_pCheckBoxSystemLog; }
    VexaGUIToolkit::CCheckBox* operationLogBox() const { return m_pCheckBoxOperatorLog; }
    VexaGUIToolkit::CSnapShotDialog* snapshotDialog() const { return m_snapshot; }
    QWidget* leftWidget() const { return m_pLeftWidget; }
    QWidget* rightWidget() const { return m_pRightWidget; }
    QPushButton* shrinkButton() const { return m_pBtnShrink; }
    QPushButton* searchButton() const;
    CLogFilterWidget* popup(int column) const;
    // The condition of the last request (null before the first).
    const protocol::LogCodition* condition() const { return m_search->lastCondition(); }
    CLogSearch* logSearch() const { return m_search; }
    int calendarMode() const { return m_calendarMode; }

signals:
    void signalUpdateFramePermession();
    void signalStopChase();
    // The user list came in (or could not be fetched: the box keeps the users it showed, and a
    // notice says why) and Search is enabled.
    void signalUsersLoaded();

public slots:
    void onUpdateFramePermession();
    void onCalendarTypeChanged(VexaGUIToolkit::CalendarType eType);
    void onBackupBtnClicked();
    void onSearchBtnClicked();
    void onHeadPixmapClicked(int iIndex);
    void onFilter(int iIndex);
    void onPageInfoChanged(int iPageSize, int iPageNo);
    void onTableHeaderClicked(int iColumn);
    void OnClickAction(const QModelIndex& miIndex, VexaGUIToolkit::CItemDataRole enumType);
    void onLogBackUp(const QString& strXmlName);
    void onWriteOver(int iErrorCode);
    void onUpdateUsers();
    void onWidgetFilter(const QString& strText);
    void onShrinkBtnClicked();
    // A search, page or filter request failed: a notice says so, with the framework's message
    // (or why none came and what to do), and that the table still shows the previous result. A
    // failed backup request's message is kept for the backup's notice.
    void onRequestFailed(Log::CLogSearch::Request request, const QString& message, bool refused);

private:
    // Which parts of the window a result refreshes.
    struct ResultFlags {
        bool refreshOffered = false;
        bool resetIcons = false;
    };

    void setupUi();
    void retranslateUi();
    // The tab order, as the controls are drawn.
    void setKeyboardOrder();
    // Sizes and places the window within the screen's available area.
    void fitToScreen();
    void initWidget();
    // Fetches the user list on a worker; Search is disabled until the first list is in.
    void loadUsers();
    void showUsers();
    void applyPermission();
    // Shows the search object's result as the flags of its request say.
    void showData();
    // Tells the pager the page shown (and puts the page-size box back to its size).
    void showPager();
    // The search object's runner: the job on a worker behind the processing dialog, which offers
    // Cancel when the job can be given up (cancel set).
    void runBehindDialog(CLogSearch::Request request, const std::function<void()>& job,
                         const std::function<bool()>& cancel);
    // Hands the popups the values the framework offers.
    void updateFilterValues(const protocol::LogFilterConditionSupported& offered);
    // Asks for page 1 sorted by sortColumn's key (in the header's order) with every column's
    // filter; the header's arrow follows.
    void requestFiltered(int sortColumn, const CLogSearch::FilterChange* change = nullptr);
    // The order of the sort in force.
    Qt::SortOrder sortOrder() const;
    // The local path of a capture or clip; empty when the framework gives none.
    QString localFile(int type, const QString& guid) const;
    void showCapture(const QString& pictureGuid);
    void playClip(const QString& clipGuid);
    // Shows a Gregorian range in the calendar, with the allowed dates ending on lastDay of the
    // last month; a range the Nepali table does not reach stays Gregorian.
    void showRange(int calendar, const QDateTime& start, const QDateTime& end, int lastDay);
    // The range the edit shows, in Gregorian dates.
    void gregorianRange(QDateTime& start, QDateTime& end) const;

    // The form, by the names the style sheets use.
    QHBoxLayout* horizontalLayout = nullptr;
    QWidget* contentwidget = nullptr;
    QHBoxLayout* horizontalLayout_2 = nullptr;
    QWidget* m_pLeftWidget = nullptr;
    QGridLayout* gridLayout_2 = nullptr;
    QLabel* pTimeLabel = nullptr;
    VexaGUIToolkit::CCommandButton* m_pPushButtonSearch = nullptr;
    VexaGUIToolkit::CRangeDateTimeEdit* m_pLineEditDateRange = nullptr;
    QLabel* pUserNameLabel = nullptr;
    QLabel* pLogTyleLabel = nullptr;
    VexaGUIToolkit::C3ComboBox* m_pComboBoxUser = nullptr;
    VexaGUIToolkit::CCheckBox* m_pCheckBoxSystemLog = nullptr;
    QSpacerItem* verticalSpacer = nullptr;
    VexaGUIToolkit::CCheckBox* m_pCheckBoxOperatorLog = nullptr;
    QWidget* m_widgetGap = nullptr;
    QGridLayout* gridLayout_3 = nullptr;
    QPushButton* m_pBtnShrink = nullptr;
    QWidget* m_pRightWidget = nullptr;
    QGridLayout* gridLayout = nullptr;
    VexaGUIToolkit::CMultiPageServerTableView* m_pTableLog = nullptr;
    VexaGUIToolkit::CToolPushButton* m_pToolBtnLogbackup = nullptr;
    QSpacerItem* horizontalSpacer = nullptr;
    VexaGUIToolkit::CFilterLineEdit* m_pLineEditSearch = nullptr;

    LogFetches m_fetches;
    // What a fetch of the user list brought.
    struct UserList {
        bool fetched = false;
        std::vector<protocol::UserInfo> users;
        QString failure;  // why it was not fetched
    };
    // The user list's fetch, on a worker that shares nothing with the window (which never waits
    // for it); another is asked for when a reload comes while one runs.
    QFutureWatcher<UserList> m_users;
    bool m_usersAgain = false;
    CClientLogModel* m_model = nullptr;
    // Runs every request; its conditions keep the last search's query, the sort in force and the
    // filters of the confirmed popups (a reset takes the column out).
    CLogSearch* m_search = nullptr;
    // The header, the column widths and the popups, with the values the framework offers per column.
    CLogTableBinding* m_binding = nullptr;
    VexaGUIToolkit::CSnapShotDialog* m_snapshot = nullptr;
    VexaGUIToolkit::CMutilColumnFilterProxyModel* m_proxy = nullptr;
    ResultFlags m_flags;
    QString m_backupFailure;  // why the backup's fetch failed
    bool m_backupRefused = false;  // by the framework, which said why
    int m_calendarMode = VexaGUIToolkit::Gregorian;
    // The calendar the range edit's dates are in: the calendar mode, but for a switch that
    // converts nothing (Nepali and Thai) or a range the Nepali table does not reach (Gregorian).
    int m_rangeCalendar = VexaGUIToolkit::Gregorian;
};

}  // namespace Log
