#include "tessera/Delegates.h"

#include "keel/Log.h"

namespace tessera {

bool CLocalLogDelegate::writeOtherLog(int code)
{
    LOG_INFO("Operation log [%d].", code);
    return true;
}

bool CUserConfigDelegate::hasFunctionPermission(int) const
{
    return true;
}

}  // namespace tessera
