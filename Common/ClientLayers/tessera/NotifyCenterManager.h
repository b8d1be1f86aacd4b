#pragma once

#include "CommonMethod/NotifyCenterManager.h"

namespace tessera {

// The client notify centre: the framework's notifications that reach a client component, handed
// to its observers on the Keel::CMessageLoopForNotify thread. A centre of its own, apart from the
// common methods' centre, with the same behaviour (comm_method::CNotifyCenterManager):
// Keel::CSingleton<tessera::CNotifyCenterManager>::Instance().
class CNotifyCenterManager : public comm_method::CNotifyCenterManager {
};

}  // namespace tessera
