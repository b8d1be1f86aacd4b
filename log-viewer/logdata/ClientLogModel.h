#pragma once

#include "JSONStruct/LogRecords.h"
#include "logdata/LogColumns.h"
#include "vexaguitoolkit/TreeViewModel.h"

#include <QList>

#include <vector>

namespace Log {

// The eleven-column table of log entries that both windows show, with its header labels and the
// header filter icons from which the column filter popups open; its columns are those of
// logColumns(). Lives on the GUI thread, a child of its window.
class CClientLogModel : public VexaGUIToolkit::CTreeViewModel, public CLogColumn {
    Q_OBJECT
public:
    explicit CClientLogModel(QObject* parent = nullptr);

    // Replaces all rows by one row per entry, in order. An entry with a capture gets the preview
    // icon and the capture GUID in the Operation column; else one with a clip gets the icon and
    // the clip GUID; else that column stays empty.
    void setLogData(const std::vector<protocol::LogData>& logs);
    // Replaces all rows by the given rows, in list order; the model takes them over.
    void setItems(const QList<VexaGUIToolkit::CTreeViewItem*>& items);

    // Puts the no-filter icon on the headers of the filterable columns (1 to 9).
    void showFilterIcons();
    // Takes the icon off those headers (an empty pixmap).
    void hideFilterIcons();
    // Shows on column's header whether a filter applies to it.
    void setFilterIcon(int column, bool filtered);
};

}  // namespace Log
