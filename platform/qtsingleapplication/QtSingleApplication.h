#pragma once

#include <QApplication>
#include <QString>

namespace SharedTools {

// A QApplication that carries the identifier of the application it is one instance of. The
// identifier names the application; nothing here stops a second instance from starting.
class QtSingleApplication : public QApplication {
    Q_OBJECT

public:
    // argc and argv as for QApplication: they must outlive the application.
    QtSingleApplication(const QString& appId, int& argc, char** argv);
    ~QtSingleApplication() override;

    const QString& id() const { return m_appId; }

private:
    QString m_appId;
};

}  // namespace SharedTools
