#include "viewdeck/HighDPIMgr.h"

#include <QCoreApplication>

namespace ViewDeck {

void CHighDPIMgr::doHighDPI(int, char**)
{
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
}

}  // namespace ViewDeck
