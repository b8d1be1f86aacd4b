#pragma once

#include <QString>
#include <QStringList>
#include <QtPlugin>

// A skin plugin: a Qt plugin whose root object implements this interface. Loading it is what
// applies the skin. A skin key is a prefix ("VexaGUIToolKit", "ClientCommon", "Log") followed by
// a skin name ("BlackRedSkin", ...).
class ISkinPlugin {
public:
    virtual ~ISkinPlugin() = default;

    // The skin keys the plugin serves.
    virtual QStringList skinKeys() const = 0;
};

#define ISkinPlugin_iid "com.ISkinPlugin/1.1"
Q_DECLARE_INTERFACE(ISkinPlugin, ISkinPlugin_iid)

namespace Log {

// The first plugin among the plain files of dir (in the order the folder lists them) whose key
// list holds key exactly; null when none does or key is null. A plugin that this search loaded
// and that does not match is unloaded again; one that was loaded before stays loaded. GUI thread.
ISkinPlugin* findSkinPlugin(const QString& key, const QString& dir);

// The folder of a skin's files: "bright" (GreyRedSkin), "blue" (BlueSkin), "neutral"
// (NeutralSkin), else "dark".
QString skinFolder(const QString& skin);

}  // namespace Log
