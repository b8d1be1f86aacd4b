#include "Logic/AccessDownload/VisitorRightList.h"

#include <vector>

#include "DatabaseSession/VisitAccessGroupSession.h"

namespace visitorserver {

bool buildVisitorRightList(protocol::VisitorRightListCfg& list)
{
    std::vector<VisitAccessGroupInfo> groups;
    if (!VisitAccessGroupSession::queryAll(groups)) {
        return false;
    }
    for (const VisitAccessGroupInfo& group : groups) {
        protocol::VisitorRight right;
        right.uuid = group.AccessGroupGuid;
        right.remark = group.GroupName;
        right.mode = protocol::SerializationIgnoreItemFeatures::KeepListedOnly;
        right.items = {"remark", "uuid"};
        list.visitorRightList.push_back(right);
    }
    return true;
}

}  // namespace visitorserver
