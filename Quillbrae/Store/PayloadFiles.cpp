#include "Store/PayloadFiles.h"

#include "Store/ObjectStoreError.h"

#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <cstddef>
#include <fcntl.h>
#include <span>
#include <sys/stat.h>
#include <vector>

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

PayloadFiles::PayloadFiles(const QString& folderPath, std::shared_ptr<FileOperations> files)
    : folderPath_(folderPath), files_(std::move(files))
{
    const std::string path = folderPath.toStdString();
    try {
        try {
            files_->makeDirectoryAt(AT_FDCWD, path, 0700);
        } catch (const FileOperationError& error) {
            if (error.errorNumber() != EEXIST)
                throw;
        }
        folder_ = files_->openAt(AT_FDCWD, path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    } catch (const FileOperationError& error) {
        throw ObjectStoreError(ObjectStoreError::Kind::cannotOpen,
                               {.path = folderPath, .systemError = error.errorNumber()});
    }
}

QString PayloadFiles::write(const QUuid& owner, const std::string& field, const QByteArray& bytes)
{
    const QString fileName = owner.toString(QUuid::WithoutBraces) + '-' + QString::fromStdString(field) + '-'
        + QString::number(QRandomGenerator::global()->generate64(), 16).rightJustified(16, '0');
    const std::string name = fileName.toStdString();
    try {
        const FileDescriptor file =
            files_->openAt(folder_.get(), name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        try {
            files_->writeAll(file.get(), std::as_bytes(std::span(bytes.constData(), std::size_t(bytes.size()))));
            files_->sync(file.get());
        } catch (const FileOperationError&) {
            // No row names the file yet; were it left, a reader would never see it, and the next
            // opening removes it anyway. The write's own failure is the one to report.
            removeIfPossible(name);
            throw;
        }
    } catch (const FileOperationError& error) {
        fail(pathOf(fileName), error.errorNumber());
    }
    return fileName;
}

void PayloadFiles::syncFolder()
{
    try {
        files_->sync(folder_.get());
    } catch (const FileOperationError& error) {
        fail(folderPath_, error.errorNumber());
    }
}

QByteArray PayloadFiles::read(const QString& fileName) const
{
    if (!isPlainName(fileName))
        fail(pathOf(fileName), EINVAL);
    try {
        const FileDescriptor file =
            files_->openAt(folder_.get(), fileName.toStdString(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        const struct stat status = files_->status(file.get());
        if (!S_ISREG(status.st_mode))
            fail(pathOf(fileName), EINVAL);
        QByteArray bytes(qsizetype(status.st_size), Qt::Uninitialized);
        qsizetype done = 0;
        while (done < bytes.size()) {
            const std::size_t got = files_->readAt(
                file.get(), std::as_writable_bytes(std::span(bytes.data() + done, std::size_t(bytes.size() - done))),
                off_t(done));
            if (got == 0)
                fail(pathOf(fileName), EIO); // the file shrank under us
            done += qsizetype(got);
        }
        return bytes;
    } catch (const FileOperationError& error) {
        fail(pathOf(fileName), error.errorNumber());
    }
}

void PayloadFiles::remove(const QString& fileName)
{
    if (isPlainName(fileName))
        removeIfPossible(fileName.toStdString());
}

void PayloadFiles::removeAllExcept(const QSet<QString>& kept)
{
    std::vector<std::string> names;
    try {
        names = files_->names(folder_.get());
    } catch (const FileOperationError& error) {
        fail(folderPath_, error.errorNumber());
    }
    for (const std::string& name : names) {
        const QString text = QString::fromStdString(name);
        if (kept.contains(text) || !isWrittenName(text))
            continue;
        try {
            if (!S_ISREG(files_->statusAt(folder_.get(), name).st_mode))
                continue;
        } catch (const FileOperationError&) {
            continue; // gone already, or not ours to judge: left as it is
        }
        removeIfPossible(name);
    }
}

void PayloadFiles::removeIfPossible(const std::string& name)
{
    try {
        files_->unlinkAt(folder_.get(), name);
    } catch (const FileOperationError&) {
        // A file that no committed row names costs disk space only, and the next opening of the
        // store removes it; its removal failing is no failure of the save that made it unused.
    }
}

void PayloadFiles::fail(const QString& path, int error) const
{
    throw ObjectStoreError(ObjectStoreError::Kind::payloadFailure, {.path = path, .systemError = error});
}

} // namespace quillbrae
