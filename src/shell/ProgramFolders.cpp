/*
 * Gives the folder this workstation keeps its data in: a non-empty override, trimmed and made
 * absolute, or else the user's writable application data location; schoolImageFolder names SchMono
 * inside it.
 */
#include "shell/ProgramFolders.h"

#include <QDir>
#include <QStandardPaths>

namespace school {

QString programDataFolder(const QString& overrideFolder)
{
    if (!overrideFolder.trimmed().isEmpty())
        return QDir(overrideFolder.trimmed()).absolutePath();
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString schoolImageFolder(const QString& dataFolder)
{
    return QDir(dataFolder).filePath(QStringLiteral("SchMono"));
}

} // namespace school
