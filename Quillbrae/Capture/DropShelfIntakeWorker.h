#pragma once

#include "Capture/DropShelfFileAccess.h"
#include "Capture/DropShelfInput.h"

#include "Workbench/CaptureBatch.h"
#include "Workbench/CaptureRoutingPolicy.h"

#include <qcoro/qcorotask.h>

#include <memory>
#include <stop_token>
#include <string_view>
#include <vector>

namespace quillbrae {

class CaptureReferenceStore;

// The rule of an item whose metadata or fingerprint could not be read. Such an item is known by
// this rule alone: a folder or symbolic link lacks a fingerprint too, but was never meant to have one.
inline constexpr std::string_view kReadFailedRule = "capture.read-failed";

bool isReadFailedItem(const CaptureItem& item);

// Turns one list of dropped, chosen or pasted inputs into one validated capture batch: local files
// are described and fingerprinted, folders and symbolic links set aside for manual review, links
// recorded and never fetched, and every item gets a proposed workspace. Nothing on disk changes.
// Every local item touched is registered in the reference store, which the batch then names by
// reference id only; a capture that fails or is cancelled leaves no reference behind.
class DropShelfIntakeWorker {
public:
    DropShelfIntakeWorker(DropShelfFileAccess fileAccess, CaptureRoutingPolicy routingPolicy,
                          std::shared_ptr<CaptureReferenceStore> references);

    const DropShelfFileAccess& fileAccess() const { return fileAccess_; }
    const CaptureRoutingPolicy& routingPolicy() const { return routingPolicy_; }
    // Shared with every surface that shows the batch.
    CaptureReferenceStore& references() const { return *references_; }

    // The capture itself, blocking; items are read one after the other, in input order. A local
    // item that cannot be read becomes a read-failed item and its reference is released at once.
    // Throws CancellationError once the token is triggered, and the batch's WorkbenchValidationError
    // when the finished batch is invalid (no inputs, a blank name, a link that is not an http or
    // https address with a host); the whole batch is then refused.
    CaptureBatch capture(const std::vector<DropShelfInput>& inputs, CaptureIntake intake,
                         std::stop_token stopToken) const;

    // Runs the capture on the thread pool and resumes the caller on its own thread with the batch,
    // or with what the capture threw. Triggering the token stops the capture at its next check.
    QCoro::Task<CaptureBatch> run(std::vector<DropShelfInput> inputs, CaptureIntake intake,
                                  std::stop_token stopToken) const;

private:
    CaptureItem localItem(const QUrl& url, const std::stop_token& stopToken) const;
    CaptureItem linkItem(const QUrl& url) const;

    DropShelfFileAccess fileAccess_;
    CaptureRoutingPolicy routingPolicy_;
    std::shared_ptr<CaptureReferenceStore> references_;
};

} // namespace quillbrae
