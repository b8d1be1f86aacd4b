#pragma once
// The query the log search tests search with: one user, a fixed range, both log kinds.

#include "JSONStruct/LogRecords.h"

#include <string>

namespace logdatatest {

inline protocol::LogQueryCondition sampleQuery(const std::string& user)
{
    protocol::LogQueryCondition condition;
    condition.userGUIDList = {user};
    condition.beginTime = "2026-12-01T00:00:00";
    condition.endTime = "2026-12-16T23:59:59";
    condition.logType = 3;
    return condition;
}

}  // namespace logdatatest
