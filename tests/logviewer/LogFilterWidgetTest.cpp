// The column filter popup: its list follows a column's values while keeping the user's checks,
// and its two buttons report the choice.
#include "ui/LogFilter/LogFilterWidget.h"
#include "vexaguitoolkit/Buttons.h"
#include "vexaguitoolkit/TableViews.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSignalSpy>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

class LogFilterWidget : public ::testing::Test {
protected:
    QWidget window;
    Log::CLogFilterWidget popup{4, &window};

    // The rows as (text, checked), in row order.
    std::vector<std::pair<std::string, bool>> rows() const
    {
        std::vector<std::pair<std::string, bool>> result;
        const VexaGUIToolkit::CTableWidget* list = popup.treeView();
        for (int row = 0; row < list->rowCount(); ++row) {
            result.emplace_back(list->item(row, 0)->text().toStdString(),
                                list->item(row, 0)->checkState() == Qt::Checked);
        }
        return result;
    }

    void setChecked(const std::string& text, bool checked)
    {
        VexaGUIToolkit::CTableWidget* list = popup.treeView();
        for (int row = 0; row < list->rowCount(); ++row) {
            if (list->item(row, 0)->text().toStdString() == text) {
                list->item(row, 0)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
            }
        }
    }
};

TEST_F(LogFilterWidget, IsAFramelessPopupWithTheFormsObjectsAndKeys)
{
    EXPECT_EQ(popup.objectName(), "CLogFilterWidgetClass");
    EXPECT_EQ(popup.windowFlags() & (Qt::Popup | Qt::FramelessWindowHint), Qt::Popup | Qt::FramelessWindowHint);
    EXPECT_EQ(popup.width(), 200);
    EXPECT_EQ(popup.column(), 4);
    EXPECT_EQ(popup.treeView()->objectName(), "m_pTreeView");
    EXPECT_EQ(popup.confirmButton()->objectName(), "m_pBtnConfirm");
    EXPECT_EQ(popup.resetButton()->objectName(), "m_pCancleSelect");
    // Without a translation the keys themselves show.
    EXPECT_EQ(popup.confirmButton()->text(), "Confirm");
    EXPECT_EQ(popup.resetButton()->text(), "Reset");
    EXPECT_EQ(popup.treeView()->horizontalHeaderItem(0)->text(), "All");
    EXPECT_FALSE(popup.treeView()->IsHeaderChecked());
}

TEST_F(LogFilterWidget, SetItemsFollowsTheValuesAndKeepsTheUsersChecks)
{
    popup.setItems({"b", "", "a", "b", "c"});
    EXPECT_EQ(rows(), (std::vector<std::pair<std::string, bool>>{{"b", true}, {"a", true}, {"c", true}}));

    setChecked("a", false);
    // "c" has gone from the column and "d" is new; "a" stays unchecked.
    popup.setItems({"d", "a", "b"});
    EXPECT_EQ(rows(), (std::vector<std::pair<std::string, bool>>{{"b", true}, {"a", false}, {"d", true}}));

    popup.resetItems({"a", "b", "e"});
    EXPECT_EQ(rows(), (std::vector<std::pair<std::string, bool>>{{"b", true}, {"a", true}, {"e", true}}));
}

TEST_F(LogFilterWidget, ConfirmReportsTheCheckedTextsInRowOrder)
{
    const std::string accented = "B\xC3\xA9k\xC3\xA9s";  // UTF-8, not Latin-1
    popup.setItems({"a", accented, "c"});
    setChecked("c", false);
    window.show();
    popup.show();
    QSignalSpy filter(&popup, &Log::CLogFilterWidget::SignalFilter);

    popup.confirmButton()->click();

    ASSERT_EQ(filter.count(), 1);
    EXPECT_EQ(filter.at(0).at(0).toInt(), 4);
    EXPECT_FALSE(popup.isVisible());
    bool reset = true;
    Strings checked{"stale"};
    popup.getChecked(reset, checked);
    EXPECT_FALSE(reset);
    EXPECT_EQ(checked, (Strings{"a", accented}));
    QStringList texts;
    popup.getChecked(reset, texts);
    EXPECT_EQ(texts, (QStringList{"a", QString::fromUtf8(accented.c_str())}));
}

TEST_F(LogFilterWidget, ConfirmWithEveryRowUncheckedReportsNothingChecked)
{
    popup.setItems({"a", "b"});
    setChecked("a", false);
    setChecked("b", false);
    popup.onConfirmBtnClicked();
    bool reset = true;
    QStringList checked{"stale"};
    popup.getChecked(reset, checked);
    EXPECT_FALSE(reset);
    EXPECT_TRUE(checked.isEmpty());
}

TEST_F(LogFilterWidget, ResetIsReportedUntilAButtonIsPressedAgain)
{
    popup.setItems({"a"});
    QSignalSpy filter(&popup, &Log::CLogFilterWidget::SignalFilter);
    popup.resetButton()->click();
    popup.setItems({"a", "b"});  // the popup opened again
    bool reset = false;
    QStringList checked;
    popup.getChecked(reset, checked);
    EXPECT_TRUE(reset);

    popup.confirmButton()->click();
    popup.getChecked(reset, checked);
    EXPECT_FALSE(reset);
    EXPECT_EQ(filter.count(), 2);
}

TEST_F(LogFilterWidget, TheAllHeaderChecksAndUnchecksEveryRow)
{
    popup.setItems({"a", "b"});
    setChecked("a", false);
    VexaGUIToolkit::CTableWidget* list = popup.treeView();
    emit list->horizontalHeader()->sectionClicked(0);
    EXPECT_EQ(rows(), (std::vector<std::pair<std::string, bool>>{{"a", true}, {"b", true}}));
    EXPECT_TRUE(list->IsHeaderChecked());
    emit list->horizontalHeader()->sectionClicked(0);
    EXPECT_EQ(rows(), (std::vector<std::pair<std::string, bool>>{{"a", false}, {"b", false}}));
}

TEST_F(LogFilterWidget, APopupOpensWhollyOnTheScreenWhereverTheClickWas)
{
    popup.setItems({"a", "b"});
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QPoint points[] = {
        area.center(),
        QPoint(area.center().x(), area.bottom() - 2),  // near the bottom edge
        area.bottomRight() - QPoint(2, 2),             // the bottom-right corner
        QPoint(area.right() - 2, area.top() + 2),      // the right edge
        area.topLeft(),
    };
    for (const QPoint& point : points) {
        SCOPED_TRACE(testing::Message() << point.x() << "," << point.y());
        popup.showAt(point);
        EXPECT_TRUE(popup.isVisible());
        EXPECT_TRUE(area.contains(popup.frameGeometry())) << popup.frameGeometry().y() << "+"
                                                          << popup.frameGeometry().height();
        // OK and Reset can be reached.
        for (const QWidget* button : {static_cast<QWidget*>(popup.confirmButton()),
                                      static_cast<QWidget*>(popup.resetButton())}) {
            const QRect onScreen(button->mapToGlobal(QPoint(0, 0)), button->size());
            EXPECT_TRUE(area.contains(onScreen));
        }
        popup.hide();
    }
}

}  // namespace
