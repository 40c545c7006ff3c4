/*
 * Gives the drop shelf its system file access. Metadata comes from `lstat` on the URL's local
 * path. Hashing is SHA-256 through `FileHashing`, which takes a stop token. Regular files get a
 * size and a type from their name extension, directories get the folder type, and every other kind
 * gets neither.
 */
#include "Capture/DropShelfFileAccess.h"

#include "Capture/CaptureURL.h"

#include "Inventory/FileHashing.h"
#include "Platform/UniformType.h"

#include <QFile>

#include <cerrno>
#include <system_error>

#include <sys/stat.h>

namespace quillbrae {
namespace {

// The type a regular file's name extension says; a name whose only dot leads it has none.
QString regularFileType(const QString& name)
{
    // The last dot decides. "a.tar.gz" uses "gz", while ".profile" has its only dot at index 0, so
    // it falls back to "public.data", as does any unknown extension.
    const auto dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot > 0) {
        const auto type = UniformType::fromFilenameExtension(name.mid(dot + 1).toStdString());
        if (type)
            return QString::fromUtf8(type->identifier().data(), qsizetype(type->identifier().size()));
    }
    return QStringLiteral("public.data");
}

DropShelfFileMetadata systemMetadata(const QUrl& url)
{
    const std::filesystem::path path = localFilePath(url);
    struct stat status { };
    // `lstat` does not follow a symbolic link, so a link reports as a link and not as its target.
    // A failure throws with the call's errno.
    if (::lstat(path.c_str(), &status) != 0)
        throw std::system_error(errno, std::generic_category());

    DropShelfFileMetadata metadata;
    metadata.name = lastPathComponent(url);
    // When the URL has no last path component, the decoded local path is used as the name.
    if (metadata.name.isEmpty())
        metadata.name = QFile::decodeName(path.c_str());
    metadata.isDirectory = S_ISDIR(status.st_mode);
    metadata.isSymbolicLink = S_ISLNK(status.st_mode);
    // Only regular files get a byte count; links, directories and other kinds keep the default.
    if (S_ISREG(status.st_mode)) {
        metadata.byteCount = status.st_size;
        metadata.contentTypeIdentifier = regularFileType(metadata.name);
    } else if (metadata.isDirectory) {
        metadata.contentTypeIdentifier = QStringLiteral("public.folder");
    }
    return metadata;
}

} // namespace

DropShelfFileAccess DropShelfFileAccess::system()
{
    return {systemMetadata, [](const QUrl& url, std::stop_token stopToken) {
                // The stop token is passed on, so hashing a large file can be cancelled partway
                // through.
                return FileHashing::sha256(localFilePath(url), std::move(stopToken));
            }};
}

} // namespace quillbrae
