#pragma once

#include <QString>

namespace quillbrae {

// Keeps the store's data folder to one process: an exclusive lock on a file in the folder, held for
// as long as this object lives. The kernel drops the lock however the process ends, so a crash
// never leaves a stale lock behind; the file itself stays, since removing it would let two
// processes lock two different files of one name.
class DataFolderLock {
public:
    // Creates the folder (mode 0700) and the file (mode 0600) when they are missing and takes the
    // lock without waiting. Throws ObjectStoreError: inUse when another holder has it, cannotOpen
    // when the file cannot be made or opened (a symbolic link in its place is not followed).
    explicit DataFolderLock(const QString& lockFilePath);
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;
    ~DataFolderLock();

private:
    int file_ = -1;
};

} // namespace quillbrae
