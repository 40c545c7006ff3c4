#pragma once

#include "Platform/SystemFileOperations.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QUuid>

#include <memory>
#include <string>

namespace quillbrae {

// The folder beside the database that holds large payloads, one file per value. A file is never
// rewritten: a new value gets a new file, so a save that fails leaves the stored one intact. Every
// call reaches the disk through `files`, so a test can fail any one of them.
class PayloadFiles {
public:
    // Creates the folder (mode 0700) when it is missing. Throws ObjectStoreError: cannotOpen.
    PayloadFiles(const QString& folderPath, std::shared_ptr<FileOperations> files);
    PayloadFiles(const PayloadFiles&) = delete;
    PayloadFiles& operator=(const PayloadFiles&) = delete;

    const QString& folderPath() const { return folderPath_; }

    // Writes the bytes to a new file (mode 0600) synced to disk, named after the object and the
    // field the value belongs to; returns its name. Throws ObjectStoreError: payloadFailure.
    QString write(const QUuid& owner, const std::string& field, const QByteArray& bytes);
    // Makes the names of newly written files durable.
    void syncFolder();
    // Throws ObjectStoreError: payloadFailure, also for a name that would leave the folder.
    QByteArray read(const QString& fileName) const;
    // Removes a file that no committed row refers to. Runs after the commit that made the file
    // unused, when the save has already succeeded: a file that cannot be removed costs disk space
    // only, so its failure is not a failure of the save.
    void remove(const QString& fileName);
    // Removes every regular file named the way write() names files that is not among `kept`: what
    // a process that died between writing a value and committing it, or between committing and
    // removing the file the value replaced, left behind. Anything else in the folder, a symbolic
    // link or a folder among them, is left alone. Throws ObjectStoreError: payloadFailure when the
    // folder cannot be listed.
    void removeAllExcept(const QSet<QString>& kept);

private:
    QString pathOf(const QString& fileName) const { return folderPath_ + '/' + fileName; }
    void removeIfPossible(const std::string& name);
    [[noreturn]] void fail(const QString& path, int error) const;

    QString folderPath_;
    std::shared_ptr<FileOperations> files_;
    FileDescriptor folder_;
};

} // namespace quillbrae
