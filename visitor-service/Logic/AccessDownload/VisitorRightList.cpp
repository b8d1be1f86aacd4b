#include "Logic/AccessDownload/VisitorRightList.h"

#include <vector>

#include "DatabaseSession/VisitAccessGroupSession.h"

namespace visitorserver {

protocol::VisitorRightListCfg buildVisitorRightList()
{
    std::vector<VisitAccessGroupInfo> groups;
    VisitAccessGroupSession::queryAll(groups);
    protocol::VisitorRightListCfg list;
    for (const VisitAccessGroupInfo& group : groups) {
        protocol::VisitorRight right;
        right.uuid = group.AccessGroupGuid;
        right.remark = group.GroupName;
        right.mode = protocol::SerializationIgnoreItemFeatures::KeepListedOnly;
        right.items = {"remark", "uuid"};
        list.visitorRightList.push_back(right);
    }
    return list;
}

}  // namespace visitorserver
