#pragma once

#include "CommonMethod/UserDataPath.h"

namespace toolbelt {

// The user-data paths of a client component: the same layout, settings and files as the
// services' (comm_method::CUserDataPath, docs/settings.md), so one process-wide path manager
// serves both names: Keel::CSingleton<toolbelt::CUserDataPath>::Instance().
using CUserDataPath = comm_method::CUserDataPath;

}  // namespace toolbelt
