/*
 * Creates the store's private folder. Missing parents get Qt's default modes; only the last folder
 * gets mode 0700.
 */
#include "Store/PrivateFolder.h"

#include "Store/ObjectStoreError.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <sys/stat.h>

namespace quillbrae {

void ensurePrivateFolder(const QString& folder)
{
    if (QFileInfo(folder).isDir())
        return;
    if (!QDir().mkpath(QFileInfo(folder).path()))
        throw ObjectStoreError(ObjectStoreError::Kind::cannotOpen, {.path = folder, .systemError = ENOENT});
    // EEXIST is accepted because the folder may appear between the isDir check and this mkdir.
    if (::mkdir(folder.toUtf8().constData(), 0700) != 0 && errno != EEXIST)
        throw ObjectStoreError(ObjectStoreError::Kind::cannotOpen, {.path = folder, .systemError = errno});
}

} // namespace quillbrae
