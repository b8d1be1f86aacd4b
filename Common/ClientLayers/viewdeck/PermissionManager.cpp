#include "viewdeck/PermissionManager.h"

namespace ViewDeck {

CPermissionManager::CPermissionManager(QObject* parent) : QObject(parent) {}

CPermissionManager::~CPermissionManager() = default;

void CPermissionManager::init(tessera::CUserConfigDelegate* delegate)
{
    m_delegate.reset(delegate);
}

bool CPermissionManager::zidoriFunPermission(int function, int, QWidget*, int) const
{
    return m_delegate != nullptr && m_delegate->hasFunctionPermission(function);
}

}  // namespace ViewDeck
