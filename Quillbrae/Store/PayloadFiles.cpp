#include "Store/PayloadFiles.h"

#include "Store/ObjectStoreError.h"

#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillbrae {

namespace {

// Names come from our own rows, but a damaged store must not reach outside the folder.
bool isPlainName(const QString& fileName)
{
    return !fileName.isEmpty() && fileName != "." && fileName != ".." && !fileName.contains('/')
        && !fileName.contains(QChar(0));
}

// "<owner's UUID>-<field>-<16 hexadecimal digits>", as write() makes them.
bool isWrittenName(const QString& fileName)
{
    static const QRegularExpression pattern(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}-[A-Za-z0-9_]+-[0-9a-f]{16}$"));
    return pattern.match(fileName).hasMatch();
}

} // namespace

PayloadFiles::PayloadFiles(const QString& folderPath) : folderPath_(folderPath)
{
    const QByteArray path = folderPath.toUtf8();
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        throw ObjectStoreError(ObjectStoreError::Kind::cannotOpen, {.path = folderPath, .systemError = errno});
    folder_ = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder_ < 0)
        throw ObjectStoreError(ObjectStoreError::Kind::cannotOpen, {.path = folderPath, .systemError = errno});
}

PayloadFiles::~PayloadFiles()
{
    ::close(folder_);
}

QString PayloadFiles::write(const QUuid& owner, const std::string& field, const QByteArray& bytes)
{
    const QString fileName = owner.toString(QUuid::WithoutBraces) + '-' + QString::fromStdString(field) + '-'
        + QString::number(QRandomGenerator::global()->generate64(), 16).rightJustified(16, '0');
    const int file =
        ::openat(folder_, fileName.toUtf8().constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (file < 0)
        fail(pathOf(fileName), errno);

    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    int error = 0;
    while (left > 0) {
        const ssize_t written = ::write(file, data, size_t(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            error = errno;
            break;
        }
        data += written;
        left -= written;
    }
    if (error == 0 && ::fsync(file) != 0)
        error = errno;
    if (::close(file) != 0 && error == 0)
        error = errno;
    if (error != 0) {
        ::unlinkat(folder_, fileName.toUtf8().constData(), 0);
        fail(pathOf(fileName), error);
    }
    return fileName;
}

void PayloadFiles::syncFolder()
{
    if (::fsync(folder_) != 0)
        fail(folderPath_, errno);
}

QByteArray PayloadFiles::read(const QString& fileName) const
{
    if (!isPlainName(fileName))
        fail(pathOf(fileName), EINVAL);
    const int file = ::openat(folder_, fileName.toUtf8().constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (file < 0)
        fail(pathOf(fileName), errno);

    struct stat status { };
    int error = 0;
    QByteArray bytes;
    if (::fstat(file, &status) != 0)
        error = errno;
    else if (!S_ISREG(status.st_mode))
        error = EINVAL;
    else
        bytes.resize(qsizetype(status.st_size));

    qsizetype done = 0;
    while (error == 0 && done < bytes.size()) {
        const ssize_t got = ::read(file, bytes.data() + done, size_t(bytes.size() - done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            error = errno;
        else if (got == 0)
            error = EIO; // the file shrank under us
        else
            done += got;
    }
    ::close(file);
    if (error != 0)
        fail(pathOf(fileName), error);
    return bytes;
}

void PayloadFiles::remove(const QString& fileName)
{
    if (isPlainName(fileName))
        ::unlinkat(folder_, fileName.toUtf8().constData(), 0);
}

void PayloadFiles::removeAllExcept(const QSet<QString>& kept)
{
    // A description of its own, so the listing starts at the top whatever was read before.
    const int listed = ::openat(folder_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listed < 0)
        fail(folderPath_, errno);
    DIR* folder = ::fdopendir(listed);
    if (folder == nullptr) {
        const int error = errno;
        ::close(listed);
        fail(folderPath_, error);
    }
    int error = 0;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(folder);
        if (entry == nullptr) {
            error = errno;
            break;
        }
        const QString name = QString::fromUtf8(entry->d_name);
        if (kept.contains(name) || !isWrittenName(name))
            continue;
        struct stat status { };
        if (::fstatat(folder_, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(status.st_mode))
            ::unlinkat(folder_, entry->d_name, 0);
    }
    ::closedir(folder);
    if (error != 0)
        fail(folderPath_, error);
}

void PayloadFiles::fail(const QString& path, int error) const
{
    throw ObjectStoreError(ObjectStoreError::Kind::payloadFailure, {.path = path, .systemError = error});
}

} // namespace quillbrae
