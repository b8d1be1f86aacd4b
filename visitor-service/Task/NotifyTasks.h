#pragma once
// The posters start-up gives VisitorNotifyCenterManager: each builds the task the observer names
// and posts it to the steal pool (Keel::CSingleton<comm_method::CThreadPoolForInnerTask>).

#include "Logic/AccessDownload/VisitorNotifyCenterManager.h"

namespace visitorserver {

NotifyTaskPosters notifyTaskPosters();

}  // namespace visitorserver
