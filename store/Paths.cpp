/*
 * Resolves the program and configuration folders, each overridable by a setter where an empty text
 * restores the default: the application's folder or the platform's generic configuration location;
 * the profile is Keldrix.ini in the configuration folder.
 */
#include "store/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace {
QString programDirOverride;
QString configDirOverride;
} // namespace

namespace Paths {

QString programDir()
{
    if (!programDirOverride.isEmpty())
        return programDirOverride;
    return QCoreApplication::applicationDirPath();
}

void setProgramDir(const QString &dir)
{
    // Cleaned so that "a/b/../c/" is kept as "a/c".
    programDirOverride = dir.isEmpty() ? QString() : QDir::cleanPath(dir);
}

QString configDir()
{
    if (!configDirOverride.isEmpty())
        return configDirOverride;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

void setConfigDir(const QString &dir)
{
    configDirOverride = dir.isEmpty() ? QString() : QDir::cleanPath(dir);
}

QString inProgramDir(const QString &relative)
{
    return QDir(programDir()).filePath(relative);
}

QString profilePath()
{
    return QDir(configDir()).filePath(QStringLiteral("Keldrix.ini"));
}

} // namespace Paths
