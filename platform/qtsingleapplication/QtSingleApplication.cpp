#include "qtsingleapplication/QtSingleApplication.h"

namespace SharedTools {

QtSingleApplication::QtSingleApplication(const QString& appId, int& argc, char** argv)
    : QApplication(argc, argv), m_appId(appId)
{
}

QtSingleApplication::~QtSingleApplication() = default;

}  // namespace SharedTools
