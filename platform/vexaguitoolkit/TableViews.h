#pragma once
// The toolkit's table views as the log windows use them: a header that draws and reports the
// filter icon of a column (VexaGUIToolkit::HeaderFilterIconRole), a table that draws and reports
// clickable cell icons (VexaGUIToolkit::PixmapClickRole), the two multi-page tables (pages asked
// of a server, or pages of a local page model) and the check list of a filter popup. GUI thread only.

#include "vexaguitoolkit/ItemDataRole.h"

#include <QHeaderView>
#include <QString>
#include <QTableView>
#include <QTableWidget>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace VexaGUIToolkit {

// A horizontal header that can draw a section with room kept free beside its label.
class CDecoratedHeaderView : public QHeaderView {
    Q_OBJECT
public:
    explicit CDecoratedHeaderView(QWidget* parent);

protected:
    // Draws section logicalIndex as QHeaderView does (background, label, sort indicator), with
    // `leading` (may be null) before the label and `right` pixels kept free at the right (the
    // label and the sort arrow stay left of them, the label shortened to fit); the painter is
    // left as it came.
    void paintSectionAround(QPainter* painter, const QRect& rect, int logicalIndex, const QPixmap& leading,
                            int right) const;
};

// A horizontal header. A section whose header data under HeaderFilterIconRole is a pixmap shows
// it at its right end; a click on it is reported as SignalHeaderPixmapClicked instead of a section
// click. With the right-click menu on, a right click offers to hide and show columns (a column
// whose HeaderAlwaysShownRole is set stays shown).
class CHeaderView : public CDecoratedHeaderView {
    Q_OBJECT
public:
    explicit CHeaderView(QWidget* parent = nullptr);

    void SetRightClickMenu(bool enabled);
    // Where and under which name the header's layout belongs; kept for the client's settings.
    void SetApplyPath(const QString& path);
    void SetHeaderName(const QString& name);
    QString applyPath() const { return m_applyPath; }
    QString headerName() const { return m_headerName; }

    // The filter icon's place of a section, in viewport coordinates; empty without an icon.
    QRect filterIconRect(int logicalIndex) const;

signals:
    void SignalHeaderPixmapClicked(int logicalIndex);

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    int iconSectionAt(const QPoint& pos) const;

    bool m_rightClickMenu = false;
    QString m_applyPath;
    QString m_headerName;
    int m_pressedIcon = -1;
};

// A table of rows with a CHeaderView. A cell that carries a pixmap under PixmapClickRole shows it;
// a click on such a cell is reported as SignalClicked with that role. The table is one stop of
// the tab chain (the arrow keys move between its cells).
class CTableView : public QTableView {
    Q_OBJECT
public:
    explicit CTableView(QWidget* parent = nullptr);

    CHeaderView* GetHeaderView() const { return m_header; }

signals:
    void SignalHeaderPixmapClicked(int logicalIndex);
    void SignalClicked(const QModelIndex& index, VexaGUIToolkit::CItemDataRole role);

private:
    CHeaderView* m_header;
};

// The pager under a multi-page table: first, previous, "page/pages (total)", next, last, and a
// page number to type and go to (Go or Enter). It asks for a page that exists and is not the one
// shown (SignalPageAsked); a typed page past the last asks nothing and is told with
// SignalPageBeyondLast, for the window to say so. While busy every control is disabled and asks
// nothing.
class CPagerBar : public QWidget {
    Q_OBJECT
public:
    explicit CPagerBar(QWidget* parent = nullptr);

    // The page shown (from 1) of pageCount pages holding total rows; emits nothing. A page past the
    // last (a server's result that shrank under it) is shown with its own number, never as the
    // last page: first, previous and last then ask for pages that exist.
    void SetPageInfo(int pageNo, int pageCount, int total);
    void SetBusy(bool busy);
    int pageNo() const { return m_pageNo; }
    int pageCount() const { return m_pageCount; }

signals:
    void SignalPageAsked(int pageNo);
    // A page typed past the last of pageCount pages.
    void SignalPageBeyondLast(int pageNo, int pageCount);

private:
    // The highest page number that can be typed.
    static constexpr int kMostTypedPage = 999999999;

    void refresh();
    void ask(int pageNo);
    void askTyped();

    QPushButton* m_first;
    QPushButton* m_previous;
    QLabel* m_label;
    QPushButton* m_next;
    QPushButton* m_last;
    QLineEdit* m_pageEdit;
    QPushButton* m_go;
    int m_pageNo = 1;
    int m_pageCount = 1;
    int m_total = 0;
    bool m_busy = false;
};

// A table whose pages a server gives: the window asks for a page when SiganlFilterConditionChanged
// comes and tells the pager what it got with SetFilterCondition. The pager (CPagerBar, with the
// page size beside it) is disabled from that signal until its slot returns, so the window's
// request runs with no second click getting through. Header clicks flip the sort indicator and
// are reported as SignalTableHeaderClicked; the rows are not sorted here.
class CMultiPageServerTableView : public QWidget {
    Q_OBJECT
public:
    explicit CMultiPageServerTableView(QWidget* parent = nullptr);

    CTableView* GetTableView() const { return m_view; }
    void SetModel(QAbstractItemModel* model);
    // Shows the sort indicator on column, descending, and lets header clicks flip it.
    void SetSortingEnabled(bool enabled, int column);
    Qt::SortOrder GetSortOrder() const;
    int GetSortColumn() const;
    // Moves the sort indicator; emits nothing.
    void SetSortIndicator(int column, Qt::SortOrder order);
    // The page size chosen in the pager.
    int GetPageSize() const;
    // What the server gave: all matching rows, the page shown and its size. Emits nothing.
    void SetFilterCondition(int total, int pageNo, int pageSize);
    int GetPageNo() const { return m_pageNo; }
    int GetTotal() const { return m_total; }

signals:
    // The user asks for page pageNo (from 1) of pageSize rows.
    void SiganlFilterConditionChanged(int pageSize, int pageNo);
    void SignalTableHeaderClicked(int column);
    // The user typed page pageNo, past the last of pageCount pages; nothing is asked for.
    void SignalPageBeyondLast(int pageNo, int pageCount);

private:
    int pageCount() const;
    void updatePager();
    void askPage(int pageNo);

    CTableView* m_view;
    CPagerBar* m_pager;
    QComboBox* m_pageSize;
    int m_total = 0;
    int m_pageNo = 1;
    bool m_requesting = false;
};

// A table with a pager (CPagerBar) under it that shows a page of a model which does the paging:
// the window gives the view the page model (SetModel), tells the pager which page it shows
// (SetPageInfo) and turns to the page the pager asks for (SignalGoToPage).
class CMultiPageTableView : public QWidget {
    Q_OBJECT
public:
    explicit CMultiPageTableView(QWidget* parent = nullptr);

    CTableView* GetTableView() const { return m_view; }
    void SetModel(QAbstractItemModel* model);
    // The page shown (from 1, a page past the last shown as the last) of pageCount pages holding
    // total rows; emits nothing.
    void SetPageInfo(int pageNo, int pageCount, int total);
    int GetPageNo() const { return m_pageNo; }
    int GetPageCount() const { return m_pageCount; }

signals:
    void SignalGoToPage(int pageNo);
    // The user typed page pageNo, past the last of pageCount pages; nothing is asked for.
    void SignalPageBeyondLast(int pageNo, int pageCount);

private:
    CTableView* m_view;
    CPagerBar* m_pager;
    int m_pageNo = 1;
    int m_pageCount = 1;
};

// A one-column check list under a header that can carry a check box: clicking a checkable header
// checks or unchecks every row, and the header shows checked while every row is checked.
// SignalAnyCheckedChanged says when the list comes to have a checked row or loses its last one.
class CTableWidget : public QTableWidget {
    Q_OBJECT
public:
    explicit CTableWidget(QWidget* parent = nullptr);

    void SetHeaderCheckable(bool checkable);
    void SetHeaderChecked(bool checked);
    bool IsHeaderChecked() const;
    // Whether any row is checked.
    bool AnyChecked() const { return m_anyChecked; }
    // Rows set or checked between BeginFill and EndFill leave the header alone; EndFill brings
    // it in line once, so filling n rows costs n, not n * n.
    void BeginFill();
    void EndFill();

signals:
    void SignalAnyCheckedChanged(bool anyChecked);

private:
    void onHeaderClicked(int section);
    void syncHeader();

    class CheckHeader;
    CheckHeader* m_header;
    int m_filling = 0;
    bool m_anyChecked = false;
};

}  // namespace VexaGUIToolkit
