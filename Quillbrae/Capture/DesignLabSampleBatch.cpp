/*
 * Builds the design lab's sample batch once. It has five local files from a fixed table, each
 * routed by the routing policy, and one link with a fixed proposal. Ids, fingerprints and the
 * batch's capture time are all fixed, so every showing of the sample looks the same.
 */
#include "Capture/DesignLabSampleBatch.h"

#include "Workbench/CaptureBatch.h"
#include "Workbench/CaptureRoutingPolicy.h"

#include <QString>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace quillbrae {
namespace {

struct SampleFile {
    std::string_view name;
    std::int64_t byteCount;
    std::string_view contentType;
};

// Each entry holds the name, byte count and content type. The policy's proposal reads only the
// name and type.
constexpr std::array<SampleFile, 5> kSampleFiles{{
    {"field-notes.pdf", 1'840'122, "com.adobe.pdf"},
    {"observations.csv", 842'401, "public.comma-separated-values-text"},
    {"measurements.json", 311'902, "public.json"},
    {"figure-04.png", 2'104'778, "public.png"},
    {"archive.readme", 912, "public.data"},
}};

// The number fills the last group of the UUID, zero-padded to 12 digits; for example, 3 ends in
// "000000000003". Numbers 1 to 6 always parse, so the dereference holds.
UUID sampleID(int number)
{
    return *UUID::parse(
        QStringLiteral("00000000-0000-0000-0000-%1").arg(number, 12, 10, QLatin1Char('0')).toStdString());
}

CaptureBatch makeSampleBatch()
{
    const CaptureRoutingPolicy policy;
    std::vector<CaptureItem> items;
    int number = 0;
    for (const SampleFile& file : kSampleFiles) {
        ++number;
        // The fingerprint is 64 copies of the item's digit: item 2 gets sixty-four '2' characters.
        items.emplace_back(
            sampleID(number),
            CaptureSource(CaptureSource::Kind::localAccessReference, "sample-" + std::to_string(number), std::nullopt),
            std::string(file.name), file.byteCount, std::string(file.contentType), std::string(64, char('0' + number)),
            policy.proposal(file.name, file.contentType));
    }
    // The link has no bytes, type or fingerprint. Its proposal is written here rather than asked
    // of the policy.
    items.emplace_back(sampleID(6),
                       CaptureSource(CaptureSource::Kind::remoteReference, "sample-6",
                                     "https://example.org/datasets/remote-observations.csv"),
                       "remote-observations.csv", 0, std::nullopt, std::nullopt,
                       RoutingProposal(WorkbenchRoute::data, 0.75, "remote.name.extension.data",
                                       "Link only; route inferred from its name. Nothing was downloaded."));
    // A fixed batch id and capture time keep the ticket's batch line and time the same on every
    // run.
    return {CaptureBatch::currentSchemaVersion,
            *UUID::parse("73544a48-4e9f-4b4a-933d-55f4ac40f676"),
            std::chrono::system_clock::time_point(std::chrono::seconds(1'785'698'640)),
            CaptureIntake::drop,
            CaptureState::ready,
            CaptureIntent::proposeRoutes,
            "Drop Shelf Design Lab",
            std::move(items)};
}

} // namespace

const CaptureBatch& designLabSampleBatch()
{
    // A function-local static is built on the first call only; C++ makes that one-time setup
    // thread-safe. The returned reference stays valid until the program exits.
    static const CaptureBatch batch = makeSampleBatch();
    return batch;
}

} // namespace quillbrae
