#pragma once

#include <QString>
#include <QUrl>

#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>

namespace quillbrae {

// What the intake needs to know about one local item, read without following a final symbolic link.
struct DropShelfFileMetadata {
    QString name;
    std::int64_t byteCount = 0;
    // A uniform type identifier.
    std::optional<QString> contentTypeIdentifier;
    bool isDirectory = false;
    bool isSymbolicLink = false;

    friend bool operator==(const DropShelfFileMetadata&, const DropShelfFileMetadata&) = default;
};

// The intake's only contact with the file system. Both operations may be called from any thread.
struct DropShelfFileAccess {
    // Throws when the item cannot be examined, for example when nothing exists at the URL.
    std::function<DropShelfFileMetadata(const QUrl&)> metadata;
    // The SHA-256 of the file's bytes as 64 lower-case hexadecimal digits. Throws CancellationError
    // once the token is triggered, and another error when the file cannot be read.
    std::function<std::string(const QUrl&, std::stop_token)> hash;

    // The file system itself. Metadata comes from lstat: a folder is "public.folder", a regular
    // file has the type of its extension (else "public.data") and its size, anything else neither.
    // Failures throw std::system_error with the errno. The hash is FileHashing::sha256, which reads
    // only a regular file, from the one descriptor it checked, so a FIFO, device or socket is refused
    // without a read.
    static DropShelfFileAccess system();
};

} // namespace quillbrae
