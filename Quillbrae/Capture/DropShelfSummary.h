#pragma once

#include "Workbench/CaptureBatch.h"

#include <QString>

namespace quillbrae {

// Counts and one spoken sentence about a capture batch, computed when asked.
class DropShelfSummary {
public:
    explicit DropShelfSummary(CaptureBatch batch) : batch_(std::move(batch)) { }

    const CaptureBatch& batch() const { return batch_; }

    // The links, which were recorded and never fetched.
    int linkCount() const;
    // The local items that could not be read: those the intake marked with its read-failed rule.
    // A folder or symbolic link has no fingerprint either, but needs no recovery.
    int readRecoveryCount() const;

    // "Captured 3 items. Papers, 1; Data, 1; Media, 0; Needs route, 1. 1 link was recorded but not
    // fetched. 1 item needs read recovery. No files changed." Each route appears, in route order;
    // the two notes appear only when their counts are not 0.
    QString accessibilitySummary() const;

    friend bool operator==(const DropShelfSummary&, const DropShelfSummary&) = default;

private:
    CaptureBatch batch_;
};

// The short fingerprint text of one item: "Link only" for a link, the first 7 digits of its SHA-256
// for a fingerprinted file, "Unreadable" for an item that could not be read, and "Not fingerprinted"
// for a folder or symbolic link, which is never read.
QString fingerprintLabel(const CaptureItem& item);

} // namespace quillbrae
