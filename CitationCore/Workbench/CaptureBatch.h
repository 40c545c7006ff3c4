#pragma once

#include "Platform/RawValues.h"
#include "Platform/UUID.h"
#include "Workbench/CaptureItem.h"

#include <chrono>
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

namespace quillbrae {

class JSONReader;

// How a batch arrived.
enum class CaptureIntake { drop, open, paste, bundleImport };
// How far a batch has come; recorded only, nothing moves a batch between the stages.
enum class CaptureState { captured, routing, ready, cancelled };
// Route every item by its own proposal, or send the whole batch to one workspace.
enum class CaptureIntent { proposeRoutes, papers, data, media, inbox };

template <>
struct RawValues<CaptureIntake> {
    static constexpr std::array<std::string_view, 4> names{"drop", "open", "paste", "bundleImport"};
};
template <>
struct RawValues<CaptureState> {
    static constexpr std::array<std::string_view, 4> names{"captured", "routing", "ready", "cancelled"};
};
template <>
struct RawValues<CaptureIntent> {
    static constexpr std::array<std::string_view, 5> names{"proposeRoutes", "papers", "data", "media", "inbox"};
};

// The record of one act of capture: the files and links taken in at one time.
class CaptureBatch {
public:
    static constexpr std::int64_t currentSchemaVersion = 1;

    CaptureBatch(std::int64_t schemaVersion, UUID id, std::chrono::system_clock::time_point capturedAt,
                 CaptureIntake intake, CaptureState state, CaptureIntent intent,
                 std::optional<std::string> sourceApplication, std::vector<CaptureItem> items)
        : schemaVersion_(schemaVersion), id_(id), capturedAt_(capturedAt), intake_(intake), state_(state),
          intent_(intent), sourceApplication_(std::move(sourceApplication)), items_(std::move(items))
    {
    }

    std::int64_t schemaVersion() const { return schemaVersion_; }
    const UUID& id() const { return id_; }
    std::chrono::system_clock::time_point capturedAt() const { return capturedAt_; }
    CaptureIntake intake() const { return intake_; }
    CaptureState state() const { return state_; }
    CaptureIntent intent() const { return intent_; }
    const std::optional<std::string>& sourceApplication() const { return sourceApplication_; }
    const std::vector<CaptureItem>& items() const { return items_; }

    // Throws the WorkbenchValidationError of the first rule the batch breaks.
    void validate() const;

    // The items proposed for `route`, in batch order.
    std::vector<CaptureItem> items(WorkbenchRoute routedTo) const;

    nlohmann::ordered_json toJSON() const;
    static CaptureBatch fromJSON(const JSONReader& reader);

    friend bool operator==(const CaptureBatch&, const CaptureBatch&);

private:
    std::int64_t schemaVersion_;
    UUID id_;
    std::chrono::system_clock::time_point capturedAt_;
    CaptureIntake intake_;
    CaptureState state_;
    CaptureIntent intent_;
    std::optional<std::string> sourceApplication_;
    std::vector<CaptureItem> items_;
};

} // namespace quillbrae
