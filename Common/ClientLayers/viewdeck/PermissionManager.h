#pragma once

#include <QObject>

#include <memory>

#include "tessera/Delegates.h"

class QWidget;

namespace ViewDeck {

// Tells the windows which functions the signed-in user may use. Made once through
// VexaGUIToolkit::CObjectSingleton<CPermissionManager> with the application as parent. GUI
// thread.
class CPermissionManager : public QObject {
    Q_OBJECT

public:
    explicit CPermissionManager(QObject* parent = nullptr);
    ~CPermissionManager() override;

    // Takes the delegate over (a later init replaces it); null removes it.
    void init(tessera::CUserConfigDelegate* delegate);

    // Whether the user may use `function`, asked for `widget`. `way` is how a widget without the
    // right is to be treated and `flags` further choices; neither changes the answer. False
    // before init.
    bool zidoriFunPermission(int function, int way, QWidget* widget, int flags) const;

private:
    std::unique_ptr<tessera::CUserConfigDelegate> m_delegate;
};

}  // namespace ViewDeck
