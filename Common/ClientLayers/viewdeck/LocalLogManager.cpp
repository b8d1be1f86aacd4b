#include "viewdeck/LocalLogManager.h"

namespace ViewDeck {

void CLocalLogManager::init(tessera::CLocalLogDelegate* delegate)
{
    m_delegate = delegate;
}

bool CLocalLogManager::writeOtherLog(int code)
{
    tessera::CLocalLogDelegate* delegate = m_delegate;
    return delegate != nullptr && delegate->writeOtherLog(code);
}

}  // namespace ViewDeck
