/*
 * Extracts capturable URLs from drop and clipboard data and starts a paste capture from them. When
 * no listed URL survives capturableURLs, the text is read as one link or path, and a local file
 * must open as a regular file to count.
 */
#include "Capture/CaptureMimeData.h"

#include "Capture/CaptureURL.h"
#include "Capture/DropShelfStore.h"

#include "Platform/RegularFile.h"
#include "Platform/RegularFileError.h"

#include <QCoreApplication>
#include <QMimeData>

namespace quillbrae {
namespace {

bool isRegularFile(const QUrl& fileURL)
{
    // Only whether opening succeeds matters: the opened file is not kept, and any RegularFileError
    // counts as not regular.
    try {
        RegularFile::open(localFilePath(fileURL));
        return true;
    } catch (const RegularFileError&) {
        return false;
    }
}

QList<QUrl> urlsOfText(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {};
    // A leading slash marks an absolute path; anything else must parse strictly as a URL. A
    // relative path such as "paper.pdf" therefore becomes a scheme-less URL, which capturableURLs
    // drops.
    const QUrl url =
        trimmed.startsWith(QLatin1Char('/')) ? QUrl::fromLocalFile(trimmed) : QUrl(trimmed, QUrl::StrictMode);
    if (!url.isValid() || capturableURLs({url}).isEmpty())
        return {};
    if (url.isLocalFile() && !isRegularFile(url))
        return {};
    return {url};
}

} // namespace

QList<QUrl> offeredCaptureURLs(const QMimeData& data)
{
    if (data.hasUrls()) {
        const QList<QUrl> urls = capturableURLs(data.urls());
        if (!urls.isEmpty())
            return urls;
    }
    if (data.hasText())
        return urlsOfText(data.text());
    return {};
}

PasteResult pasteIntoDropShelf(DropShelfStore& store, const QMimeData* data)
{
    const QList<QUrl> urls = data ? offeredCaptureURLs(*data) : QList<QUrl>();
    if (!urls.isEmpty()) {
        store.capture(urls, CaptureIntake::paste);
        return PasteResult::captured;
    }
    // A nonzero operationID means a capture is running, so the store's phase is left as it is.
    if (store.operationID())
        return PasteResult::refusedWhileCapturing;
    store.fail(pasteRefusedMessage());
    return PasteResult::refused;
}

QString pasteRefusedMessage()
{
    return QCoreApplication::translate("DropShelfPaste", "Copy a file or an HTTP link, then try again.");
}

} // namespace quillbrae
