#include "Capture/DropShelfIntakeWorker.h"

#include "Capture/CaptureFailureDescription.h"
#include "Capture/CaptureURL.h"
#include "Foundation/OffMainThread.h"

#include "Platform/Cancellation.h"
#include "Platform/UUID.h"
#include "Workbench/CaptureReferenceStore.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>

namespace quillbrae {
namespace {

constexpr double kLinkConfidenceCap = 0.75;

std::optional<std::string> contentTypeOf(const DropShelfFileMetadata& metadata)
{
    if (!metadata.contentTypeIdentifier)
        return std::nullopt;
    return metadata.contentTypeIdentifier->toStdString();
}

CaptureItem containerItem(const std::string& referenceID, const DropShelfFileMetadata& metadata,
                          const char* explanation)
{
    return {UUID::random(),
            CaptureSource(CaptureSource::Kind::localAccessReference, referenceID, std::nullopt),
            metadata.name.toStdString(),
            metadata.byteCount,
            contentTypeOf(metadata),
            std::nullopt,
            RoutingProposal(WorkbenchRoute::inbox, 1.0, "type.container", explanation)};
}

CaptureItem readFailedItem(const QUrl& url, const std::exception& failure)
{
    QString name = lastPathComponent(url);
    if (name.isEmpty())
        name = QCoreApplication::translate("DropShelfIntakeWorker", "Unreadable item");
    // The reference id names no registration: the item can never be reopened.
    return {UUID::random(),
            CaptureSource(CaptureSource::Kind::localAccessReference, UUID::random().uuidString(), std::nullopt),
            name.toStdString(),
            0,
            std::nullopt,
            std::nullopt,
            RoutingProposal(WorkbenchRoute::inbox, 1.0, std::string(kReadFailedRule),
                            QCoreApplication::translate("DropShelfIntakeWorker", "Couldn’t read this item: %1")
                                .arg(readFailureDescription(failure))
                                .toStdString())};
}

} // namespace

bool isReadFailedItem(const CaptureItem& item)
{
    return item.source().kind() == CaptureSource::Kind::localAccessReference
        && item.routing().ruleIdentifier() == kReadFailedRule;
}

DropShelfIntakeWorker::DropShelfIntakeWorker(DropShelfFileAccess fileAccess, CaptureRoutingPolicy routingPolicy,
                                             std::shared_ptr<CaptureReferenceStore> references)
    : fileAccess_(std::move(fileAccess)), routingPolicy_(routingPolicy), references_(std::move(references))
{
}

CaptureBatch DropShelfIntakeWorker::capture(const std::vector<DropShelfInput>& inputs, CaptureIntake intake,
                                            std::stop_token stopToken) const
{
    std::vector<CaptureItem> items;
    items.reserve(inputs.size());
    std::optional<CaptureBatch> batch;
    try {
        for (const auto& input : inputs) {
            throwIfCancelled(stopToken);
            if (input.kind() == DropShelfInput::Kind::remoteReference)
                items.push_back(linkItem(input.url()));
            else
                items.push_back(localItem(input.url(), stopToken));
        }
        batch.emplace(CaptureBatch::currentSchemaVersion, UUID::random(), std::chrono::system_clock::now(), intake,
                      CaptureState::ready, CaptureIntent::proposeRoutes, std::nullopt, std::move(items));
        batch->validate();
    } catch (const std::exception&) {
        // No reference registered by a capture that ends without a batch stays behind.
        references_->release(CaptureReferenceStore::localReferenceIDs(batch ? batch->items() : items));
        throw;
    }
    return std::move(*batch);
}

CaptureItem DropShelfIntakeWorker::localItem(const QUrl& url, const std::stop_token& stopToken) const
{
    // Access starts before anything is read.
    const std::string referenceID = references_->registerFile(localFilePath(url));
    try {
        const DropShelfFileMetadata metadata = fileAccess_.metadata(url);
        if (metadata.isDirectory)
            return containerItem(referenceID, metadata, "This prototype accepts individual files");
        if (metadata.isSymbolicLink)
            return containerItem(referenceID, metadata, "Symbolic links need manual review");

        const std::string name = metadata.name.toStdString();
        const std::optional<std::string> contentType = contentTypeOf(metadata);
        RoutingProposal proposal = routingPolicy_.proposal(name, contentType);
        std::string sha256 = fileAccess_.hash(url, stopToken);
        return {UUID::random(),
                CaptureSource(CaptureSource::Kind::localAccessReference, referenceID, std::nullopt),
                name,
                metadata.byteCount,
                contentType,
                std::move(sha256),
                std::move(proposal)};
    } catch (const CancellationError&) {
        references_->release({referenceID});
        throw;
    } catch (const std::exception& failure) {
        references_->release({referenceID});
        return readFailedItem(url, failure);
    }
}

CaptureItem DropShelfIntakeWorker::linkItem(const QUrl& url) const
{
    // Credentials in a link never enter the batch.
    QUrl address = url;
    address.setUserInfo(QString());
    const QString absoluteString = address.toString(QUrl::FullyEncoded);

    QString name = lastPathComponent(address);
    if (name.isEmpty())
        name = address.host(QUrl::FullyEncoded);
    if (name.isEmpty())
        name = absoluteString;

    const std::string itemName = name.toStdString();
    const RoutingProposal proposal = routingPolicy_.proposal(itemName, std::nullopt);
    const char* explanation = proposal.route() == WorkbenchRoute::inbox
        ? "Link only; no safe route could be inferred. Nothing was downloaded."
        : "Link only; route inferred from its name. Nothing was downloaded.";
    return {
        UUID::random(),
        CaptureSource(CaptureSource::Kind::remoteReference, UUID::random().uuidString(), absoluteString.toStdString()),
        itemName,
        0,
        std::nullopt,
        std::nullopt,
        RoutingProposal(proposal.route(), std::min(proposal.confidence(), kLinkConfidenceCap),
                        "remote.name." + proposal.ruleIdentifier(), explanation)};
}

QCoro::Task<CaptureBatch> DropShelfIntakeWorker::run(std::vector<DropShelfInput> inputs, CaptureIntake intake,
                                                     std::stop_token stopToken) const
{
    auto capturing = [worker = *this, inputs = std::move(inputs), intake, stopToken] {
        return worker.capture(inputs, intake, stopToken);
    };
    auto running = offMainThread(std::move(capturing));
    co_return co_await running;
}

} // namespace quillbrae
