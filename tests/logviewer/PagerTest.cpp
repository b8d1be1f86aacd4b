// The toolkit's pager under both multi-page tables: first, last and a typed page number, the text
// "page/pages (total)", and no second request while one runs.
#include "vexaguitoolkit/TableViews.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <type_traits>
#include <vector>

namespace {

QPushButton* button(QWidget& table, const char* name) { return table.findChild<QPushButton*>(name); }

QString pagerText(QWidget& table) { return table.findChild<QLabel*>("pagerLabel")->text(); }

void typePage(QWidget& table, const char* page)
{
    auto* edit = table.findChild<QLineEdit*>("pagerPageEdit");
    edit->clear();
    QTest::keyClicks(edit, page);
    QTest::keyClick(edit, Qt::Key_Return);
}

TEST(Pager, ReachesTheFirstTheLastAndATypedPageOfAServerTable)
{
    VexaGUIToolkit::CMultiPageServerTableView table;
    table.SetFilterCondition(100000, 1, 100);
    EXPECT_EQ(pagerText(table), "1/1000 (100000)");
    EXPECT_FALSE(button(table, "pagerFirst")->isEnabled());
    QSignalSpy asked(&table, &VexaGUIToolkit::CMultiPageServerTableView::SiganlFilterConditionChanged);

    button(table, "pagerLast")->click();
    typePage(table, "537");
    typePage(table, "1");  // the page shown: nothing to ask
    typePage(table, "0");  // no such page
    button(table, "pagerGo")->click();
    ASSERT_EQ(asked.count(), 2);
    EXPECT_EQ(asked.at(0), (QList<QVariant>{100, 1000}));
    EXPECT_EQ(asked.at(1), (QList<QVariant>{100, 537}));

    table.SetFilterCondition(100000, 1000, 100);
    EXPECT_EQ(pagerText(table), "1000/1000 (100000)");
    EXPECT_FALSE(button(table, "pagerLast")->isEnabled());
    EXPECT_FALSE(button(table, "pagerNext")->isEnabled());
    button(table, "pagerFirst")->click();
    ASSERT_EQ(asked.count(), 3);
    EXPECT_EQ(asked.at(2), (QList<QVariant>{100, 1}));
}

// A server's result that shrank under the page asked for: the pager never numbers that page as
// the last one, and its buttons ask only for pages that exist.
TEST(Pager, AServerPagePastTheLastKeepsItsNumberAndAsksOnlyForPagesThatExist)
{
    VexaGUIToolkit::CMultiPageServerTableView table;
    table.SetFilterCondition(3000, 551, 100);
    EXPECT_EQ(pagerText(table), "551/30 (3000)");
    EXPECT_FALSE(button(table, "pagerNext")->isEnabled());
    QSignalSpy asked(&table, &VexaGUIToolkit::CMultiPageServerTableView::SiganlFilterConditionChanged);
    for (const char* name : {"pagerPrevious", "pagerLast", "pagerFirst"}) {
        ASSERT_TRUE(button(table, name)->isEnabled()) << name;
        button(table, name)->click();
    }
    ASSERT_EQ(asked.count(), 3);
    EXPECT_EQ(asked.at(0), (QList<QVariant>{100, 30}));
    EXPECT_EQ(asked.at(1), (QList<QVariant>{100, 30}));
    EXPECT_EQ(asked.at(2), (QList<QVariant>{100, 1}));
}

TEST(Pager, QuickClicksEachAskForThePageAfterTheOneShownAndNoneWhileARequestRuns)
{
    VexaGUIToolkit::CMultiPageServerTableView table;
    table.SetFilterCondition(100000, 1, 100);
    QPushButton* next = button(table, "pagerNext");
    std::vector<int> asked;
    std::vector<bool> enabledDuringRequest;
    QObject::connect(&table, &VexaGUIToolkit::CMultiPageServerTableView::SiganlFilterConditionChanged,
                     [&](int pageSize, int pageNo) {
                         asked.push_back(pageNo);
                         // Clicks that reach the pager while the request runs.
                         enabledDuringRequest.push_back(next->isEnabled() || button(table, "pagerLast")->isEnabled());
                         next->click();
                         QTest::mouseClick(next, Qt::LeftButton);
                         table.SetFilterCondition(100000, pageNo, pageSize);
                     });
    for (int click = 0; click < 10; ++click) {
        QTest::mouseClick(next, Qt::LeftButton);
    }
    EXPECT_EQ(asked, (std::vector<int>{2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    EXPECT_EQ(enabledDuringRequest, std::vector<bool>(10, false));
    EXPECT_EQ(pagerText(table), "11/1000 (100000)");
    EXPECT_TRUE(next->isEnabled());
}

// A page typed past the last asks for nothing and is told, with the last page, in both tables
// (the windows say so); so is a number with more digits than the last page's.
TEST(Pager, APageTypedPastTheLastAsksNothingAndIsTold)
{
    const auto check = [](auto& table, auto askedSignal) {
        using Table = std::remove_reference_t<decltype(table)>;
        QSignalSpy asked(&table, askedSignal);
        QSignalSpy beyond(&table, &Table::SignalPageBeyondLast);
        typePage(table, "4");
        typePage(table, "1000");
        EXPECT_EQ(asked.count(), 0);
        ASSERT_EQ(beyond.count(), 2);
        EXPECT_EQ(beyond.at(0), (QList<QVariant>{4, 3}));
        EXPECT_EQ(beyond.at(1), (QList<QVariant>{1000, 3}));
    };
    VexaGUIToolkit::CMultiPageServerTableView server;
    server.SetFilterCondition(300, 1, 100);
    check(server, &VexaGUIToolkit::CMultiPageServerTableView::SiganlFilterConditionChanged);
    VexaGUIToolkit::CMultiPageTableView local;
    local.SetPageInfo(1, 3, 300);
    check(local, &VexaGUIToolkit::CMultiPageTableView::SignalGoToPage);
}

TEST(Pager, ALocalTableShowsItsTotalAndAsksForAnyPage)
{
    VexaGUIToolkit::CMultiPageTableView table;
    table.SetPageInfo(1, 1001, 100050);
    EXPECT_EQ(pagerText(table), "1/1001 (100050)");
    QSignalSpy asked(&table, &VexaGUIToolkit::CMultiPageTableView::SignalGoToPage);
    button(table, "pagerLast")->click();
    typePage(table, "42");
    button(table, "pagerNext")->click();
    ASSERT_EQ(asked.count(), 3);
    EXPECT_EQ(asked.at(0).at(0).toInt(), 1001);
    EXPECT_EQ(asked.at(1).at(0).toInt(), 42);
    EXPECT_EQ(asked.at(2).at(0).toInt(), 2);
    table.SetPageInfo(7, 3, 250);  // a page past the last is shown as the last
    EXPECT_EQ(pagerText(table), "3/3 (250)");
    EXPECT_EQ(table.GetPageNo(), 3);
}

}  // namespace
