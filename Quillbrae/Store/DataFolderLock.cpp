#include "Store/DataFolderLock.h"

#include "Store/ObjectStoreError.h"
#include "Store/PrivateFolder.h"

#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace quillbrae {

DataFolderLock::DataFolderLock(const QString& lockFilePath)
{
    ensurePrivateFolder(QFileInfo(lockFilePath).path());
    // Closed on exec, so a program the app starts never keeps the lock after the app is gone.
    file_ = ::open(lockFilePath.toUtf8().constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (file_ < 0)
        throw ObjectStoreError(ObjectStoreError::Kind::cannotOpen, {.path = lockFilePath, .systemError = errno});
    // A lock of the open file description, not of the process (as fcntl's are): closing any other
    // descriptor of the file cannot drop it by accident.
    if (::flock(file_, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(file_);
        throw ObjectStoreError(error == EWOULDBLOCK ? ObjectStoreError::Kind::inUse
                                                    : ObjectStoreError::Kind::cannotOpen,
                               {.path = lockFilePath, .systemError = error == EWOULDBLOCK ? 0 : error});
    }
}

DataFolderLock::~DataFolderLock()
{
    ::close(file_);
}

} // namespace quillbrae
