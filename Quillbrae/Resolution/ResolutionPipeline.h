#pragma once

#include "Resolution/CatalogClients.h"
#include "Resolution/CorvaneFreeTier.h"
#include "Resolution/OnDeviceResolver.h"

#include "Citation/FoundationModelGate.h"
#include "Providers/LLMProviderID.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <vector>

class QSettings;

namespace quillbrae {

class AppSettings;
class BatchEntity;
class StoreContext;

// The ordered stages that resolve what a batch's documents still lack: the on-device model, the
// scholarly catalogs and one model stage. Each stage says whether it can run now and, when not,
// why, in words for the user. A run takes the stages one after another on the main thread, skips
// those that cannot run, records how many documents each resolved, turns a stage's failure into
// a message and goes on, and stops when cancelled. The pipeline writes nothing itself; what a
// stage saved stays saved. Built on demand and dropped after use.
class ResolutionPipeline {
public:
    // No text: the stage can run now; a text: why it cannot. Called on the main thread.
    using Availability = std::function<std::optional<QString>()>;
    // Resolves what it can in the batch and gives how many documents it resolved.
    using Run = std::function<QCoro::Task<int>(std::shared_ptr<BatchEntity>, std::stop_token)>;

    struct Stage {
        QString id;
        QString name;
        Availability availability;
        Run run;
    };

    struct StageReadiness {
        QString id;
        QString name;
        bool isEnabled = false;
        std::optional<QString> whyNot; // absent exactly when enabled

        friend bool operator==(const StageReadiness&, const StageReadiness&) = default;
    };

    struct StageOutcome {
        struct Status {
            enum class Kind { skipped, failed, completed };
            Kind kind = Kind::completed;
            QString text; // the reason of a skipped stage, the message of a failed one

            static Status skipped(QString reason) { return {Kind::skipped, std::move(reason)}; }
            static Status failed(QString message) { return {Kind::failed, std::move(message)}; }
            static Status completed() { return {}; }

            friend bool operator==(const Status&, const Status&) = default;
        };

        QString id;
        QString name;
        Status status;
        int resolvedCount = 0; // 0 when skipped; what a failed stage saved before it failed

        friend bool operator==(const StageOutcome&, const StageOutcome&) = default;
    };

    // The direct provider stage: the provider, its model and, for an OpenAI-compatible server,
    // its base URL.
    struct DirectTarget {
        LLMProviderID id = LLMProviderID::anthropic;
        QString model;
        std::optional<QString> baseURL;

        friend bool operator==(const DirectTarget&, const DirectTarget&) = default;
    };

    // The hosted gateway stage's id; a direct provider stage's id is the prefix and the provider's
    // raw value.
    static inline const QString corvaneStageID = QStringLiteral("corvane");
    static inline const QString directStagePrefix = QStringLiteral("direct-");

    // The context must outlive the pipeline: a run finds its batch there again after each stage.
    ResolutionPipeline(StoreContext& context, std::vector<Stage> stages);

    // The on-device stage, the catalog stage over `catalogs`, then `modelStage`. The settings must
    // outlive the pipeline; each availability and run reads them when called.
    static ResolutionPipeline standard(StoreContext& context, const AppSettings& settings, CatalogClients catalogs,
                                       Stage modelStage);
    // The same over the public catalogs.
    static ResolutionPipeline standard(StoreContext& context, const AppSettings& settings, Stage modelStage);
    // What the batch screen builds, to show in the resolve sheet and to run: the standard
    // pipeline, with the gateway key looked for in the Secret Service and today's allowance kept
    // in `defaults`, the app's settings store, which must outlive the pipeline. Judging a model
    // stage asks the Secret Service whether its key is stored: a D-Bus round trip on the main
    // thread, without any prompt.
    static ResolutionPipeline standard(StoreContext& context, const AppSettings& settings, QSettings& defaults);
    // The same with the catalog lookups sent to `catalogs`, the clients the app's scans use.
    static ResolutionPipeline standard(StoreContext& context, const AppSettings& settings, QSettings& defaults,
                                       CatalogClients catalogs);

    // The model stage the setting chooses: exactly "corvane" the hosted gateway, a provider's raw
    // value that direct provider, anything else the placeholder. The hosted stage can run without
    // a key (`hasCorvaneKey`, called on the main thread) while `freeTier` has documents left today.
    static Stage modelStage(StoreContext& context, const AppSettings& settings, std::function<bool()> hasCorvaneKey,
                            CorvaneFreeTier freeTier);
    // "corvane": the hosted gateway, to the address the settings name, with the gateway key from
    // the Secret Service or else `freeTier`'s allowance.
    static Stage corvaneStage(StoreContext& context, const AppSettings& settings, std::function<bool()> hasCorvaneKey,
                              CorvaneFreeTier freeTier);
    // "direct-" and the provider's raw value: the provider, with its key from the Secret Service
    // unless it is a server on this computer.
    static Stage directStage(StoreContext& context, const AppSettings& settings, DirectTarget target);

    // "on-device": available when the gate reports the model ready, else the gate's reason; runs
    // the on-device title pass with `extractor`.
    static Stage onDeviceStage(StoreContext& context, std::function<FoundationModelGate::Status()> status,
                               OnDeviceResolver::Extractor extractor);
    // "catalogs": available while online lookups are on; runs the catalog enrichment.
    static Stage catalogStage(StoreContext& context, const AppSettings& settings, CatalogClients catalogs);
    // "resolver": the model stage while no provider is chosen; never available.
    static Stage resolverStage(const AppSettings& settings);

    // One entry per stage, in stage order.
    std::vector<StageReadiness> readiness() const;

    // One outcome per stage, in stage order. Throws only CancellationError, when the token stops
    // before a stage or a stage ends with it; the outcomes gathered so far are then dropped. A
    // batch deleted during a stage ends the run quietly with the outcomes gathered so far. The
    // pipeline must outlive the run.
    QCoro::Task<std::vector<StageOutcome>> run(std::shared_ptr<BatchEntity> batch,
                                               std::stop_token stopToken = {}) const;

    static std::vector<StageOutcome> failedOutcomes(const std::vector<StageOutcome>& outcomes);

    // Whether some enabled stage is a model stage (the hosted gateway or a direct provider): the
    // resolve sheet offers to resolve only then. The placeholder stage never counts.
    static bool hasReadyModelStage(const std::vector<StageReadiness>& stages);

    // The provider's name and the model, with the host for a server on this computer:
    // "Anthropic (claude-sonnet-5)", "OpenAI-compatible server (llama3.1 at localhost)".
    static QString directStageName(const DirectTarget& target);

    // The sentence a user is shown for a failure of a stage: HTTP statuses by class, failed
    // exchanges by what went wrong, and every other failure by its own description.
    static QString message(const std::exception& error);

private:
    StoreContext& context_;
    std::vector<Stage> stages_;
};

} // namespace quillbrae
