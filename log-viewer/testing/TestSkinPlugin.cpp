// A skin plugin for the log viewer's tests (never part of the product): it serves the keys of
// the blue skin of the toolkit and of the log viewer.
#include <QObject>

#include "ui/Application/ISkinPlugin.h"

class TestSkinPlugin : public QObject, public ISkinPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID ISkinPlugin_iid)
    Q_INTERFACES(ISkinPlugin)

public:
    QStringList skinKeys() const override
    {
        return {QStringLiteral("VexaGUIToolKitBlueSkin"), QStringLiteral("LogBlueSkin")};
    }
};

#include "TestSkinPlugin.moc"
