/*
 * Opens the shared store at start-up behind a lock on its data folder. Any ObjectStoreError is
 * turned into a translatable message for the user. open takes the lock first and then constructs
 * the ObjectStore; if either step throws an ObjectStoreError, messageFor maps it to text and both
 * pointers are left empty.
 */
#include "App/SharedStoreOpening.h"

#include "App/SharedSchema.h"
#include "Store/ObjectStoreError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace quillbrae {

namespace {

// The lock file sits in the same folder as the store file, next to it.
constexpr char kLockFileName[] = "Quillbrae.lock";

QString messageFor(const ObjectStoreError& error, const QString& location)
{
    // Uses the path the error reports and falls back to the requested location when that path is
    // empty.
    const QString path = error.details().path.isEmpty() ? location : error.details().path;
    switch (error.kind()) {
    case ObjectStoreError::Kind::cannotOpen: {
        const int systemError = error.details().systemError;
        // A systemError of 0 means no OS code is available, so the reason is left out. Otherwise
        // it is appended as " (text)" from qt_error_string.
        const QString reason = systemError != 0 ? QStringLiteral(" (%1)").arg(qt_error_string(systemError)) : QString();
        return QCoreApplication::translate(
                   "SharedStoreOpening",
                   "Quillbrae can't start because it couldn't open its data store at \"%1\"%2. "
                   "Check that this location is a folder you can write to, then open Quillbrae again.")
            .arg(path, reason);
    }
    case ObjectStoreError::Kind::notAStore:
        return QCoreApplication::translate(
                   "SharedStoreOpening",
                   "Quillbrae can't start because the file \"%1\" is not a Quillbrae data store. "
                   "The file was left unchanged; move it elsewhere, then open Quillbrae again.")
            .arg(path);
    case ObjectStoreError::Kind::schemaMismatch:
        return QCoreApplication::translate(
                   "SharedStoreOpening",
                   "Quillbrae can't start because the data store \"%1\" was written in a form this "
                   "version of Quillbrae can't open. The store was left unchanged; open it with the "
                   "version that made it, or move it elsewhere to start with an empty store.")
            .arg(path);
    case ObjectStoreError::Kind::inUse:
        return QCoreApplication::translate("SharedStoreOpening", "Quillbrae is already running.");
    // These kinds share the generic set-up message after the switch. Naming every kind instead of
    // using a default lets the compiler warn when a kind is added.
    case ObjectStoreError::Kind::databaseFailure:
    case ObjectStoreError::Kind::payloadFailure:
    case ObjectStoreError::Kind::notInStore:
        break;
    }
    return QCoreApplication::translate("SharedStoreOpening",
                                       "Quillbrae can't start because it couldn't set up its data store at \"%1\". "
                                       "Check that the disk has room and can be written to, then open Quillbrae again.")
        .arg(path);
}

} // namespace

SharedStoreOpening SharedStoreOpening::open(const QString& location)
{
    try {
        // The lock is taken before the store is constructed. If the lock constructor throws, the
        // store file is never opened.
        auto lock = std::make_unique<DataFolderLock>(QFileInfo(location).dir().filePath(kLockFileName));
        auto store = std::make_unique<ObjectStore>(location, sharedSchema());
        return {.lock = std::move(lock), .store = std::move(store), .failureMessage = {}};
    } catch (const ObjectStoreError& error) {
        // On the throw path the lock's unique_ptr is destroyed during unwinding, so a lock that
        // was already taken is released before the message is returned.
        return {.lock = nullptr, .store = nullptr, .failureMessage = messageFor(error, location)};
    }
}

} // namespace quillbrae
