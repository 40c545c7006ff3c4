#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

namespace quillbrae {

// Why bookmark bytes could not be made or read.
class BookmarkRecordError final : public std::exception {
public:
    enum class Kind {
        unreachable, // making: the path cannot be examined (`errorNumber` says why)
        notABookmark, // resolving: the bytes are not a bookmark record
        unsupportedVersion, // resolving: a record of a version this build cannot read
    };

    explicit BookmarkRecordError(Kind kind, int errorNumber = 0);

    Kind kind() const noexcept { return kind_; }
    int errorNumber() const noexcept { return errorNumber_; }
    const char* what() const noexcept override;

private:
    Kind kind_;
    int errorNumber_;
};

// A lasting reference to a file or folder the user chose: its absolute path together with the
// device and inode it had then, so that a later resolution can tell whether the same object is
// still at that path. The bytes are a small versioned JSON object:
//   {"format":"quillbrae-bookmark","version":1,"path":"/...","device":"2049","inode":"131"}
// (device and inode as decimal texts, since JSON numbers cannot hold every 64-bit value).
//
// Access needs no grant on this system: starting access only checks that the path is reachable,
// and stopping it releases nothing. Callers still bracket their work with both, so the same code
// holds wherever access must be granted.
class BookmarkRecord {
public:
    struct Resolved {
        QString path;
        // The path now names another object (other device or inode) or nothing at all.
        bool isStale = false;
    };

    // The record of what `path` names now (symbolic links followed). Throws BookmarkRecordError.
    static QByteArray make(const QString& path);

    // Never touches the object beyond examining it. Throws BookmarkRecordError for bytes that are
    // not a record of a supported version.
    static Resolved resolve(const QByteArray& bytes);

    // True when the path can be reached now.
    static bool startAccessing(const QString& path);
    static void stopAccessing(const QString& path);
};

} // namespace quillbrae
