#pragma once

#include "JSONStruct/VisitorTerminalConfigRecords.h"

namespace visitorserver {

// The right list of the visitor terminals: every access-point group, in the database's order,
// as {"uuid": its GUID, "remark": its name}, each entry writing nothing but these two keys (and
// neither when it is empty). What a terminal gets at login and what the right-configuration
// route pushes to every terminal. False when the groups cannot be read: no list is sent then,
// since an empty one would take every group off the terminals.
[[nodiscard]] bool buildVisitorRightList(protocol::VisitorRightListCfg& list);

}  // namespace visitorserver
