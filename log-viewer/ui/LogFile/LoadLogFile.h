#pragma once

#include "logdata/LogBackupReader.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QWidget>

#include <map>
#include <string>
#include <vector>

class QFrame;
class QGridLayout;
class QTimer;

namespace VexaGUIToolkit {
class CMultiPageTableView;
class CSearchFilterLineEdit;
class CToolPushButton;
}  // namespace VexaGUIToolkit

namespace Log {

class CClientLogFilterProxyModel;
class CClientLogModel;
class CLogFilterWidget;
class CLogPageModel;
class CLogTableBinding;

// The log-file window ("OpenLogFileWID"): the user opens an XML or CSV log backup and reads it in
// the log table, narrowed by a keyword in the search line (applied once the line has rested a
// moment, or at once on Enter) or by the column filter popups, a hundred rows a page. A file is
// read on a worker behind the processing dialog; the rest runs on the GUI thread. Nothing goes to
// the framework. The reading, the filter and the pages are logdata's; the window binds to them.
class CLoadLogFile : public QWidget {
    Q_OBJECT
public:
    explicit CLoadLogFile(QWidget* parent = nullptr);
    ~CLoadLogFile() override;

    // Loads the file at path as the open button does after its file dialog: on success the table
    // shows every row of the file, the header filter icons follow, and the operation log gets
    // 1300; on failure the table keeps what it showed (the user sees the failure's message, if
    // it has one). An empty path does nothing. Returns whether the file was loaded.
    bool openLogFile(const QString& path);

    // Reads the file named by the last chosen path into the pending rows; false when it cannot
    // be read as a log backup, with the message for the user (if any) kept for the GUI thread.
    // Touches no widget, so it runs on the reading worker.
    bool loadFile();
    // Whether the file holds one of the groups of an XML log backup.
    bool isLogXmlFile();
    bool loadXmlFile();
    bool loadCsvFile();
    // Hands the popups the sorted distinct values read, of the columns whose popups offer them
    // (GUI thread, after a successful read).
    void buildColumnValues();

    // What the window shows and holds, for its owner and its tests.
    CClientLogModel* model() const { return m_model; }
    CClientLogFilterProxyModel* proxy() const { return m_proxy; }
    VexaGUIToolkit::CMultiPageTableView* table() const { return m_pTableLoadLog; }
    VexaGUIToolkit::CSearchFilterLineEdit* searchLine() const { return m_pSearchLogWidget; }
    CLogPageModel* pages() const { return m_pages; }
    CLogFilterWidget* popup(int column) const;
    const std::map<int, std::vector<std::string>>& columnValues() const;

signals:
    // How much of the file has been read, in percent; emitted on the reading worker.
    void signalReadProgress(int percent);

public slots:
    void onOpenFileBtnClicked();
    void onSearchLineEditChanged(QString strFilter);
    void onHeadPixmapClicked(int iIndex);
    void onConditionalSearch(int iIndex);

private:
    void setupUi();
    void retranslateUi();
    void applyStyle();
    // The message for the user of a read that failed with error (empty: none).
    QString errorText(LogFileError error) const;

    // The form, by the names the style sheets use.
    QGridLayout* gridLayout_4 = nullptr;
    QWidget* loadLogFileContainer = nullptr;
    QGridLayout* gridLayout_3 = nullptr;
    QFrame* topFrameContainer = nullptr;
    QGridLayout* gridLayout = nullptr;
    VexaGUIToolkit::CToolPushButton* m_pOpenFileBtn = nullptr;
    VexaGUIToolkit::CSearchFilterLineEdit* m_pSearchLogWidget = nullptr;
    QWidget* loadLogWidgetContainer = nullptr;
    QGridLayout* gridLayout_2 = nullptr;
    VexaGUIToolkit::CMultiPageTableView* m_pTableLoadLog = nullptr;

    QString m_filePath;
    QString m_loadError;
    QTimer* m_keywordTimer = nullptr;
    CClientLogModel* m_model = nullptr;
    CClientLogFilterProxyModel* m_proxy = nullptr;
    CLogPageModel* m_pages = nullptr;
    // Reads the file: the pending rows, which the model takes over after a successful load, and
    // the values the popups offer.
    CLogBackupReader m_reader;
    QVector<QStringList> m_csvRows;
    // The header, the column widths and the popups, with the values of the last successful load.
    CLogTableBinding* m_binding = nullptr;
    // The values chosen per column by a confirmed popup; a reset takes its column out.
    QMap<int, QStringList> m_columnFilters;
};

}  // namespace Log
