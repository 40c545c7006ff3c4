#pragma once

#include <QList>
#include <QUrl>

class QMimeData;

namespace quillbrae {

class DropShelfStore;

// What a drop or a paste offers for capture: the file, http and https URLs it carries, in their
// order. Only when it carries none, its plain text, trimmed at both ends: one http or https
// address, or a local file named by an absolute path or a file URL. Text is anyone's to write, so a
// local file named that way counts only once it opens as a regular file, as the intake would read
// it; a folder, a device or a missing file offers nothing. Empty when nothing is offered.
QList<QUrl> offeredCaptureURLs(const QMimeData& data);

// How a paste ended.
enum class PasteResult {
    captured, // a capture of what was offered has started
    refused, // nothing was offered; the store reports why
    refusedWhileCapturing, // nothing was offered and a capture is running, which goes on untouched
};

// Captures what the clipboard's `data` offers, as a paste. When it offers nothing, the store
// reports "Copy a file or an HTTP link, then try again." unless a capture is running: a stray paste
// must not cost the user the capture in progress, so the surface says it itself.
PasteResult pasteIntoDropShelf(DropShelfStore& store, const QMimeData* data);

// The sentence that tells the user a paste offered nothing to capture.
QString pasteRefusedMessage();

} // namespace quillbrae
