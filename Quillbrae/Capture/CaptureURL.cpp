/*
 * Narrows dropped or pasted URLs to the capturable schemes, takes the decoded last piece of a
 * URL's path, and turns a file URL into a file system path.
 */
#include "Capture/CaptureURL.h"

#include <QFile>

namespace quillbrae {

QList<QUrl> capturableURLs(const QList<QUrl>& urls)
{
    QList<QUrl> kept;
    for (const QUrl& url : urls) {
        const QString scheme = url.scheme().toLower();
        if (scheme == QLatin1String("file") || scheme == QLatin1String("http") || scheme == QLatin1String("https"))
            kept.append(url);
    }
    return kept;
}

QString lastPathComponent(const QUrl& url)
{
    // Split before decoding, so that an encoded "/" stays inside its piece.
    const QStringList pieces = url.path(QUrl::FullyEncoded).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return {};
    // For example, "/a/b%2Fc/" splits into "a" and "b%2Fc", and the result is "b/c".
    return QUrl::fromPercentEncoding(pieces.last().toUtf8());
}

std::filesystem::path localFilePath(const QUrl& url)
{
    QString path = url.toLocalFile();
    // The size check keeps a root "/" from becoming empty, while "/a/b//" becomes "/a/b".
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return QFile::encodeName(path).toStdString();
}

} // namespace quillbrae
