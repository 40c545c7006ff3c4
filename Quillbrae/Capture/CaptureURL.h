#pragma once

#include <QList>
#include <QString>
#include <QUrl>

#include <filesystem>

namespace quillbrae {

// How the capture road reads the URLs it is given.

// The URLs whose scheme is "file", "http" or "https", in their order: what a drop or a paste may
// capture. URLs without a scheme are dropped.
QList<QUrl> capturableURLs(const QList<QUrl>& urls);

// The last non-empty "/"-separated piece of the URL's path, percent-decoded; empty when the path
// has none (as for "/" or a bare host).
QString lastPathComponent(const QUrl& url);

// The file system path of a file URL, without trailing separators: the kernel would follow a final
// symbolic link named "link/" despite O_NOFOLLOW.
std::filesystem::path localFilePath(const QUrl& url);

} // namespace quillbrae
