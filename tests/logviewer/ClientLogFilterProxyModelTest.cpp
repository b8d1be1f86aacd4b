// The log-file window's filter proxy: keyword, value lists and the filter key column.
#include "logdata/ClientLogFilterProxyModel.h"
#include "logdata/ClientLogModel.h"

#include "QtTestSupport.h"
#include "protocol/RecordText.h"
#include "vexaguitoolkit/ItemDataRole.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using Log::CClientLogFilterProxyModel;
using Log::CClientLogModel;
using logviewertest::logEntry;

// Four rows, told apart by their time (column 0).
std::vector<protocol::LogData> rows() {
    protocol::LogData admin = logEntry("", "Operation Log");
    admin.time = "r0";
    admin.userName = "admin";
    admin.deviceName = "Gate";
    admin.detailInfo = "Door opened";
    protocol::LogData guest = logEntry("", "Operation Log");
    guest.time = "r1";
    guest.userName = "guest";
    guest.groupName = "admin";  // the value "admin" in another column
    protocol::LogData upper = logEntry("", "System Log");
    upper.time = "r2";
    upper.userName = "Admin";   // differs from "admin" only in letter case
    upper.detailInfo = "DOOR closed";
    protocol::LogData nobody = logEntry("", "System Log");
    nobody.time = "r3";
    nobody.userName = "";
    nobody.deviceName = "Lobby";
    return {admin, guest, upper, nobody};
}

QStringList shownRows(const CClientLogFilterProxyModel& proxy) {
    QStringList shown;
    for (int row = 0; row < proxy.rowCount(); ++row) {
        shown << proxy.index(row, 0).data().toString();
    }
    return shown;
}

struct FilterCase {
    const char* name;
    std::function<void(CClientLogFilterProxyModel&)> apply;
    QStringList shown;
};

const QStringList kAll = {"r0", "r1", "r2", "r3"};
constexpr int kUser = CClientLogModel::UserNameColumn;
constexpr int kDevice = CClientLogModel::DeviceNameColumn;
constexpr int kGroup = CClientLogModel::GroupNameColumn;

const FilterCase kFilterCases[] = {
    {"a fresh proxy shows every row", [](CClientLogFilterProxyModel&) {}, kAll},
    {"an empty keyword shows every row", [](auto& p) { p.setKeyword(""); }, kAll},
    {"a keyword matches any column ignoring letter case", [](auto& p) { p.setKeyword("door"); },
     {"r0", "r2"}},
    {"a keyword in capitals matches small letters", [](auto& p) { p.setKeyword("LOBBY"); }, {"r3"}},
    {"a keyword no cell holds hides every row", [](auto& p) { p.setKeyword("zzz"); }, {}},
    {"a value matches a whole cell of its own column, letter case counting",
     [](auto& p) { p.setConditions({{kUser, {"admin"}}}); }, {"r0"}},
    {"a value in another column does not count", [](auto& p) { p.setConditions({{kGroup, {"admin"}}}); },
     {"r1"}},
    {"a value is not a part of a cell", [](auto& p) { p.setConditions({{kDevice, {"Gat"}}}); }, {}},
    {"an empty value list hides every row", [](auto& p) { p.setConditions({{kUser, QStringList()}}); }, {}},
    {"an empty value never matches an empty cell", [](auto& p) { p.setConditions({{kUser, {""}}}); }, {}},
    {"no value list shows every row", [](auto& p) { p.setConditions({}); }, kAll},
    {"each listed column must match",
     [](auto& p) { p.setConditions({{kUser, {"admin", "guest"}}, {kDevice, {"Gate"}}}); }, {"r0"}},
    {"a keyword replaces the value list",
     [](auto& p) {
         p.setConditions({{kUser, {"guest"}}});
         p.setKeyword("gate");
     },
     {"r0"}},
    {"a value list replaces the keyword",
     [](auto& p) {
         p.setKeyword("gate");
         p.setConditions({{kUser, {"guest"}}});
     },
     {"r1"}},
    {"a filter key column switches keyword and lists off",
     [](auto& p) {
         p.setKeyword("zzz");
         p.setFilterKeyColumn(0);
     },
     kAll},
    {"a setter after the key column applies again",
     [](auto& p) {
         p.setFilterKeyColumn(0);
         p.setConditions({{kUser, {"guest"}}});
     },
     {"r1"}},
};

class ClientLogFilterProxy : public ::testing::TestWithParam<FilterCase> {};

TEST_P(ClientLogFilterProxy, ShowsTheRowsTheFilterKeeps) {
    CClientLogModel model;
    model.setLogData(rows());
    CClientLogFilterProxyModel proxy;
    proxy.setSourceModel(&model);
    GetParam().apply(proxy);
    EXPECT_EQ(shownRows(proxy), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Cases, ClientLogFilterProxy, ::testing::ValuesIn(kFilterCases),
                         recordtest::rowName<FilterCase>);

TEST(ClientLogFilterProxyModel, KeyColumnHidesRowsMarkedInColumnZero) {
    CClientLogModel model;
    QList<VexaGUIToolkit::CTreeViewItem*> items;
    const QVariant marks[] = {QVariant(), QVariant(QString()), QVariant(QString("hidden")),
                              QVariant(QString("r3"))};
    for (int row = 0; row < 4; ++row) {
        auto* item = new VexaGUIToolkit::CTreeViewItem;
        item->setData(0, QString("r%1").arg(row));
        if (marks[row].isValid()) {
            item->setData(0, marks[row], VexaGUIToolkit::RowFilteredOutRole);
        }
        items << item;
    }
    model.setItems(items);
    CClientLogFilterProxyModel proxy;
    proxy.setSourceModel(&model);
    proxy.setConditions({{CClientLogModel::UserNameColumn, {"nothing"}}});
    proxy.setFilterKeyColumn(0);
    EXPECT_EQ(shownRows(proxy), (QStringList{"r0", "r1"}));
}

TEST(ClientLogFilterProxyModel, FiltersAgainOnlyWhenASetterIsCalled) {
    CClientLogModel model;
    model.setLogData(rows());
    CClientLogFilterProxyModel proxy;
    proxy.setSourceModel(&model);
    proxy.setKeyword("guest");
    ASSERT_EQ(shownRows(proxy), (QStringList{"r1"}));

    // A cell that changes does not move the row in or out until the filter is set again.
    model.setData(model.index(0, 1), QString("guest"), Qt::DisplayRole);
    EXPECT_EQ(shownRows(proxy), (QStringList{"r1"}));
    proxy.setKeyword("guest");
    EXPECT_EQ(shownRows(proxy), (QStringList{"r0", "r1"}));
}

}  // namespace
