#include "ui/Application/ISkinPlugin.h"

#include <QDir>
#include <QPluginLoader>

namespace Log {

ISkinPlugin* findSkinPlugin(const QString& key, const QString& dir)
{
    if (key.isNull()) {
        return nullptr;
    }
    const QStringList files = QDir(dir).entryList(QDir::Files, QDir::Unsorted);
    for (const QString& name : files) {
        QPluginLoader loader(QDir::cleanPath(dir + QLatin1Char('/') + name));
        const bool loadedBefore = loader.isLoaded();
        if (!loadedBefore && !loader.load()) {
            continue;
        }
        ISkinPlugin* plugin = qobject_cast<ISkinPlugin*>(loader.instance());
        if (plugin != nullptr && plugin->skinKeys().contains(key, Qt::CaseSensitive)) {
            return plugin;
        }
        if (!loadedBefore) {
            loader.unload();
        }
    }
    return nullptr;
}

QString skinFolder(const QString& skin)
{
    if (skin == QLatin1String("GreyRedSkin")) {
        return QStringLiteral("bright");
    }
    if (skin == QLatin1String("BlueSkin")) {
        return QStringLiteral("blue");
    }
    if (skin == QLatin1String("NeutralSkin")) {
        return QStringLiteral("neutral");
    }
    return QStringLiteral("dark");
}

}  // namespace Log
