// The pages of the log-file table without a display: a page is a row range of the filter proxy,
// so it shows the rows the filter keeps in the sort in force, and the page number stays within
// the pages there are whoever changes the rows.
#include "logdata/ClientLogFilterProxyModel.h"
#include "logdata/ClientLogModel.h"
#include "logdata/LogPageModel.h"
#include "vexaguitoolkit/TreeViewItem.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using Log::CLogColumn;

// 250 rows: time "t000".."t249"; every other row a system log.
QList<VexaGUIToolkit::CTreeViewItem*> rows() {
    QList<VexaGUIToolkit::CTreeViewItem*> made;
    for (int i = 0; i < 250; ++i) {
        auto* row = new VexaGUIToolkit::CTreeViewItem;
        row->setData(CLogColumn::OperationTimeColumn, QStringLiteral("t%1").arg(i, 3, 10, QLatin1Char('0')));
        row->setData(CLogColumn::LogTypeColumn, i % 2 == 0 ? QStringLiteral("Operation Log") : QStringLiteral("System Log"));
        made.append(row);
    }
    return made;
}

class LogPages : public ::testing::Test {
protected:
    void SetUp() override {
        model.setItems(rows());
        proxy.setSourceModel(&model);
        pages.setSourceModel(&proxy);
        pages.setPageSize(100);
    }

    // The times of the page shown, and those the proxy keeps from the page's first row on.
    QStringList page() const { return column(pages, 0, pages.rowCount()); }
    QStringList proxyRows(int first, int count) const { return column(proxy, first, count); }

    static QStringList column(const QAbstractItemModel& from, int first, int count) {
        QStringList texts;
        for (int row = first; row < first + count && row < from.rowCount(); ++row) {
            texts << from.index(row, CLogColumn::OperationTimeColumn).data().toString();
        }
        return texts;
    }

    Log::CClientLogModel model;
    Log::CClientLogFilterProxyModel proxy;
    Log::CLogPageModel pages;
};

TEST_F(LogPages, APageIsARangeOfTheFilteredRowsInTheSortShown) {
    EXPECT_EQ(pages.pageCount(), 3);
    EXPECT_EQ(page(), proxyRows(0, 100));

    // Sorted by time descending, then filtered: the sort holds through the filter and the pages.
    pages.sort(CLogColumn::OperationTimeColumn, Qt::DescendingOrder);  // as a header click asks
    proxy.setKeyword(QStringLiteral("system"));
    pages.refresh();
    ASSERT_EQ(proxy.rowCount(), 125);
    EXPECT_EQ(pages.pageCount(), 2);
    pages.nextPage();
    EXPECT_EQ(pages.pageNo(), 2);
    ASSERT_EQ(pages.rowCount(), 25);
    EXPECT_EQ(page(), proxyRows(100, 25));
    EXPECT_EQ(page().first(), "t049");
    EXPECT_EQ(page().last(), "t001");
    EXPECT_EQ(pages.mapToSource(pages.index(0, 0)), proxy.index(100, 0));

    // A column's values instead of the keyword: still in the same sort.
    proxy.setConditions({{CLogColumn::LogTypeColumn, {QStringLiteral("Operation Log")}}});
    pages.refresh();
    EXPECT_EQ(pages.pageNo(), 2);
    EXPECT_EQ(page().first(), "t048");
}

TEST_F(LogPages, ThePageNumberStaysWithinThePagesThereAre) {
    QSignalSpy changed(&pages, &Log::CLogPageModel::pageChanged);
    pages.setPage(9);
    EXPECT_EQ(pages.pageNo(), 3);
    pages.previousPage();
    pages.previousPage();
    pages.previousPage();
    EXPECT_EQ(pages.pageNo(), 1);
    pages.setPage(3);
    ASSERT_EQ(changed.size(), 5);
    EXPECT_EQ(changed.last(), (QList<QVariant>{3, 3}));

    // The filter leaves one page: once control is back in the event loop the page follows, and
    // the pager hears of it; until then the page shows what is left of its range.
    proxy.setKeyword(QStringLiteral("t00"));
    EXPECT_EQ(pages.rowCount(), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(pages.pageNo(), 1);
    EXPECT_EQ(changed.last(), (QList<QVariant>{1, 1}));
    EXPECT_EQ(page(), proxyRows(0, 10));

    // No rows: one empty page.
    proxy.setKeyword(QStringLiteral("nothing"));
    pages.refresh();
    EXPECT_EQ(pages.pageCount(), 1);
    EXPECT_EQ(pages.rowCount(), 0);
}

}  // namespace
