/*
 * Makes and reads the JSON bookmark records. make examines what a path names with stat and writes
 * the cleaned absolute path with the device and inode it found. resolve checks the fields in a
 * fixed order, then compares that identity with what the path names now. identityAt is the only
 * place either side looks at the file system, and on failure its errno travels out of make inside
 * BookmarkRecordError. Starting access is that same look, and stopping it does nothing.
 */
#include "Foundation/BookmarkRecord.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <sys/stat.h>

#include <cerrno>
#include <optional>
#include <variant>

namespace quillbrae {
namespace {

// This must equal the format string that resolve checks; changing it makes every stored bookmark
// notABookmark.
constexpr char kFormat[] = "quillbrae-bookmark";
constexpr int kVersion = 1;

// Two looks give equal identities only when both device and inode match; the path plays no part in
// the comparison.
struct Identity {
    quint64 device = 0;
    quint64 inode = 0;
    friend bool operator==(const Identity&, const Identity&) = default;
};

// The identity of what `path` names now, or the errno of the failed look.
std::variant<Identity, int> identityAt(const QString& path)
{
    struct stat status { };
    // stat follows symbolic links, so the identity recorded is that of the link's target.
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return errno;
    return Identity{quint64(status.st_dev), quint64(status.st_ino)};
}

// The field must be a JSON string of decimal digits. A JSON number reads as an empty string and
// fails, so does a missing field, and so does "-1", which toULongLong rejects.
std::optional<quint64> decimalField(const QJsonObject& record, const char* name)
{
    bool isNumber = false;
    const quint64 value = record.value(QLatin1String(name)).toString().toULongLong(&isNumber);
    if (!isNumber)
        return std::nullopt;
    return value;
}

} // namespace

BookmarkRecordError::BookmarkRecordError(Kind kind, int errorNumber) : kind_(kind), errorNumber_(errorNumber)
{
}

const char* BookmarkRecordError::what() const noexcept
{
    switch (kind_) {
    case Kind::unreachable:
        return "BookmarkRecordError.unreachable";
    case Kind::notABookmark:
        return "BookmarkRecordError.notABookmark";
    case Kind::unsupportedVersion:
        return "BookmarkRecordError.unsupportedVersion";
    }
    return "BookmarkRecordError";
}

QByteArray BookmarkRecord::make(const QString& path)
{
    // cleanPath removes "." and ".." parts and a trailing slash, so "first/../link/" is stored as
    // ".../link", the link's own path, while identityAt records the folder the link leads to.
    const QString absolutePath = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const auto identity = identityAt(absolutePath);
    if (const int* errorNumber = std::get_if<int>(&identity))
        throw BookmarkRecordError(BookmarkRecordError::Kind::unreachable, *errorNumber);
    const auto& [device, inode] = std::get<Identity>(identity);
    const QJsonObject record{
        {"format", kFormat},
        {"version", kVersion},
        {"path", absolutePath},
        {"device", QString::number(device)},
        {"inode", QString::number(inode)},
    };
    return QJsonDocument(record).toJson(QJsonDocument::Compact);
}

BookmarkRecord::Resolved BookmarkRecord::resolve(const QByteArray& bytes)
{
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    const QJsonObject record = document.object();
    // A parse failure, a document that is not an object (such as an array) and any other format
    // string are all notABookmark.
    if (parseError.error != QJsonParseError::NoError || !document.isObject()
        || record.value("format").toString() != QLatin1String(kFormat))
        throw BookmarkRecordError(BookmarkRecordError::Kind::notABookmark);

    const QJsonValue version = record.value("version");
    // A version written as a string is notABookmark; only a number other than 1 gives
    // unsupportedVersion.
    if (!version.isDouble())
        throw BookmarkRecordError(BookmarkRecordError::Kind::notABookmark);
    if (version.toDouble() != kVersion)
        throw BookmarkRecordError(BookmarkRecordError::Kind::unsupportedVersion);

    const QString path = record.value("path").toString();
    const auto device = decimalField(record, "device");
    const auto inode = decimalField(record, "inode");
    // A NUL would cut the path short when it reaches the system.
    if (!QDir::isAbsolutePath(path) || path.contains(QChar(0)) || !device || !inode)
        throw BookmarkRecordError(BookmarkRecordError::Kind::notABookmark);

    const auto identity = identityAt(path);
    const Identity* current = std::get_if<Identity>(&identity);
    // The record is stale when stat fails (nothing there, or not reachable) or finds another
    // device or inode; the recorded path is returned in both cases.
    return {path, current == nullptr || *current != Identity{*device, *inode}};
}

bool BookmarkRecord::startAccessing(const QString& path)
{
    // Only examines the path and keeps no state, which is why stopAccessing can ignore its
    // argument.
    return std::holds_alternative<Identity>(identityAt(path));
}

void BookmarkRecord::stopAccessing(const QString&)
{
    // Starting took no grant, so there is nothing to give back.
}

} // namespace quillbrae
