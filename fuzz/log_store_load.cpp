// The log store's load (the body of POST /host/logs, and what --logs FILE reads) and a search over
// what it loaded: any text is loaded or refused, never half-read; once loaded, a search of both
// kinds and the backup agree with the entries loaded, and the printed offered values are JSON
// whose lists hold each value once, in order.
#include <algorithm>
#include <string>

#include "FuzzKit.h"
#include "JSONStruct/JsonText.h"
#include "host/LogStore.h"

namespace {

bool strictlySorted(const std::vector<std::string>& list)
{
    return std::adjacent_find(list.begin(), list.end(), std::greater_equal<std::string>()) == list.end();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string body = fuzzkit::text(data, size);
    frameworkhost::CLogStore store;
    std::string error;
    if (!store.load(body, error)) {
        fuzzkit::require(!error.empty(), "a refused load says nothing");
        fuzzkit::require(store.backup().total == 0, "a refused load left entries");
        return 0;
    }
    protocol::LogCodition both;
    both.logQueryCondition.logType = 3;
    const frameworkhost::CLogStore::Answer answer = store.answer(both, "Log.C");
    fuzzkit::require(answer.offered != nullptr, "a search offers no values");
    const protocol::JsonPtr offered = VS_PARSE_JSON_TEXT(*answer.offered);
    fuzzkit::require(offered != nullptr, "the printed offered values are no JSON", *answer.offered);
    protocol::LogFilterConditionSupported lists;
    lists.Parse(offered.get());
    for (const auto* list : {&lists.mainTypeList, &lists.logTypeList, &lists.userNameList, &lists.deviceNameList,
                             &lists.detailList}) {
        fuzzkit::require(strictlySorted(*list), "offered values out of order or repeated", *answer.offered);
    }
    const protocol::LogFilterConditionSupportedData all = store.backup("Log.C");
    fuzzkit::require(all.total == answer.page.total, "the backup and the search disagree");
    // Each offered detail is found again by a filter on it.
    if (!lists.detailList.empty()) {
        protocol::LogCodition filtered = both;
        filtered.logFilterCondition.detailList = {lists.detailList.front()};
        fuzzkit::require(store.answer(filtered, "Log.C").page.total > 0, "an offered value finds nothing",
                         lists.detailList.front());
    }
    return 0;
}
