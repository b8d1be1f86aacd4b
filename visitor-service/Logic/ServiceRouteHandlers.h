#pragma once

#include "Communication/Cmd/RouteHandlers.h"

namespace visitorserver {

// The service's own route handlers: each operation goes to its handler object (CAppointmentLogic,
// CVisitorRecordLogic, CAccessPointGroupLogic, CBasicSettingLogic, CPermissionLogic,
// VisitorConfigTaskManager). One per process; holds no state.
IRouteHandlers& serviceRouteHandlers();

}  // namespace visitorserver
