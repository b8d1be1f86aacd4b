// framework-host's log store at 100,000 and 1,000,000 entries: a page change after a filtered,
// sorted search; a new search (query, one column filter, the offered values, a sort by detail, one
// page); and, in the same run on the same entries, the bare search over a plain vector of entry
// records (the same matching, offered values, sort of pointers and page copy). The figures are the
// page change's time, the ratio of the new search to the bare one, and the heap bytes per entry of
// the store against the plain vector ("bytes_per_entry", "bare_bytes_per_entry").
#include <malloc.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "Figures.h"
#include "host/LogStore.h"

namespace {

using protocol::LogData;

LogData entry(int i)
{
    LogData log;
    char time[32];
    std::snprintf(time, sizeof(time), "2026-01-%02d %02d:%02d:%02d", 1 + i % 28, i / 3600 % 24, i / 60 % 60, i % 60);
    log.time = time;
    log.userName = "operator" + std::to_string(i % 20);
    log.mainType = i % 2 == 0 ? "Operation Log" : "System Log";
    log.logType = i % 5 == 0 ? "Remote Door Open" : "Login";
    log.deviceName = "Door controller " + std::to_string(i % 500);
    log.deviceCategory = "Access controller";
    log.groupName = "Building " + std::to_string(i % 8);
    log.elementName = "Door " + std::to_string(i % 16);
    log.elementType = "Door";
    log.detailInfo = "Card swiped at reader 2, event " + std::to_string(i % 100000);
    log.pictureFileGUID = i % 3 == 0 ? "0123456789abcdef0123456789abcdef" : "";
    return log;
}

// The heap in use: small blocks and the large ones mapped apart.
size_t heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

struct Stores {
    std::unique_ptr<frameworkhost::CLogStore> store;
    std::vector<LogData> bare;
    double storeBytes = 0;
    double bareBytes = 0;
};

// Built once per size; the heap figure of each taken around its own building.
Stores& stores(int entries)
{
    static std::map<int, Stores> made;
    Stores& s = made[entries];
    if (!s.store) {
        size_t before = heapInUse();
        s.store = std::make_unique<frameworkhost::CLogStore>();
        for (int i = 0; i < entries; ++i) {
            s.store->add(entry(i));
        }
        malloc_trim(0);
        s.storeBytes = static_cast<double>(heapInUse() - before) / entries;
        before = heapInUse();
        s.bare.reserve(static_cast<size_t>(entries));
        for (int i = 0; i < entries; ++i) {
            s.bare.push_back(entry(i));
        }
        s.bareBytes = static_cast<double>(heapInUse() - before) / entries;
    }
    return s;
}

// Operation logs of the first two weeks, of ten device names, sorted by detail descending.
protocol::LogCodition search()
{
    protocol::LogCodition c;
    c.isQuery = true;
    c.logQueryCondition.logType = 2;
    c.logQueryCondition.beginTime = "2026-01-01T00:00:00";
    c.logQueryCondition.endTime = "2026-01-14T23:59:59";
    for (int d = 0; d < 20; d += 2) {
        c.logFilterCondition.deviceNameList.push_back("Door controller " + std::to_string(d));
    }
    c.logFilterCondition.sortRole = "detail";
    c.logFilterCondition.descending = true;
    c.logFilterCondition.pageSize = 100;
    c.logFilterCondition.pageNo = 1;
    return c;
}

void setCounters(benchmark::State& state, const Stores& s)
{
    state.counters["bytes_per_entry"] = s.storeBytes;
    state.counters["bare_bytes_per_entry"] = s.bareBytes;
}

void NewSearch(benchmark::State& state)
{
    Stores& s = stores(static_cast<int>(state.range(0)));
    const protocol::LogCodition c = search();
    for (auto _ : state) {
        benchmark::DoNotOptimize(s.store->search(c, "Log.C"));
    }
    setCounters(state, s);
}

void PageChange(benchmark::State& state)
{
    Stores& s = stores(static_cast<int>(state.range(0)));
    s.store->search(search(), "Log.C");
    protocol::LogCodition page;
    page.logQueryCondition = search().logQueryCondition;
    page.logFilterCondition.pageChangeOnly = true;
    page.logFilterCondition.pageSize = 100;
    int pageNo = 0;
    for (auto _ : state) {
        page.logFilterCondition.pageNo = 2 + pageNo++ % 50;
        benchmark::DoNotOptimize(s.store->search(page, "Log.C"));
    }
}

// The same search over the plain records, written directly.
void BareSearch(benchmark::State& state)
{
    Stores& s = stores(static_cast<int>(state.range(0)));
    const protocol::LogCodition c = search();
    const protocol::LogQueryCondition& q = c.logQueryCondition;
    const std::string begin = "2026-01-01 00:00:00";
    const std::string end = "2026-01-14 23:59:59";
    const std::unordered_set<std::string_view> devices(c.logFilterCondition.deviceNameList.begin(),
                                                       c.logFilterCondition.deviceNameList.end());
    for (auto _ : state) {
        benchfigures::slowReference();
        std::vector<const LogData*> kept;
        std::unordered_set<std::string_view> offered[9];
        for (const LogData& log : s.bare) {
            const int kind = log.mainType == "System Log" ? 1 : log.mainType == "Operation Log" ? 2 : 0;
            if ((kind & q.logType) == 0 || log.time < begin || log.time > end) {
                continue;
            }
            const std::string* columns[9] = {&log.userName,  &log.mainType,    &log.logType,
                                             &log.deviceName, &log.deviceCategory, &log.groupName,
                                             &log.elementName, &log.elementType, &log.detailInfo};
            for (int k = 0; k < 9; ++k) {
                offered[k].insert(*columns[k]);
            }
            if (devices.count(log.deviceName) != 0) {
                kept.push_back(&log);
            }
        }
        protocol::LogFilterConditionSupportedData result;
        std::vector<std::string>* lists[9] = {
            &result.logFilterConditionSupported.userNameList,    &result.logFilterConditionSupported.mainTypeList,
            &result.logFilterConditionSupported.logTypeList,     &result.logFilterConditionSupported.deviceNameList,
            &result.logFilterConditionSupported.deviceCategoryList, &result.logFilterConditionSupported.groupNameList,
            &result.logFilterConditionSupported.elementNameList, &result.logFilterConditionSupported.elementTypeList,
            &result.logFilterConditionSupported.detailList};
        for (int k = 0; k < 9; ++k) {
            lists[k]->assign(offered[k].begin(), offered[k].end());
            std::sort(lists[k]->begin(), lists[k]->end());
        }
        std::stable_sort(kept.begin(), kept.end(),
                         [](const LogData* a, const LogData* b) { return b->detailInfo < a->detailInfo; });
        for (size_t i = 0; i < kept.size() && i < 100; ++i) {
            result.logDataList.push_back(*kept[i]);
        }
        result.total = static_cast<int32_t>(kept.size());
        benchmark::DoNotOptimize(result);
    }
    setCounters(state, s);
}

BENCHMARK(NewSearch)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BareSearch)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(PageChange)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace

// The bare search reads every entry: from 1 to 500 ms at 100,000 and from 10 ms to 5 s at
// 1,000,000 entries is plausible.
int main(int argc, char** argv)
{
    return benchfigures::run(argc, argv,
                             {{"new search / bare search, 100,000 entries", {"NewSearch/100000", ""},
                               {{{"BareSearch/100000", ""}, 1000, 500000}}},
                              {"new search / bare search, 1,000,000 entries", {"NewSearch/1000000", ""},
                               {{{"BareSearch/1000000", ""}, 10000, 5000000}}}});
}
