/*
 * Lists the model servers found on this computer as rows that can switch the app's direct provider
 * to one of their models. When Ollama runs with no models, it offers to download a recommended
 * one. Scans, downloads and warm-ups run on pool threads and report back through QFutureWatcher
 * signals or queued calls on the main thread, which alone changes the section's state. render
 * rebuilds every row from that state: the discovered models, the scanning and pulling flags, the
 * progress and the last error. Each state change ends by calling it. A generation counter ties
 * download results and progress to the download that produced them, so a cancelled or replaced
 * download cannot overwrite newer state.
 */
#include "Settings/LocalModelsSection.h"

#include "Foundation/AppSettings.h"
#include "Platform/AcademicClientError.h"
#include "Platform/Cancellation.h"
#include "Platform/ContinuousClock.h"
#include "Platform/URLSessionFetcher.h"
#include "Platform/URLSessionLineStreamer.h"
#include "Providers/LLMProviderID.h"
#include "Providers/LocalModelRecommendation.h"
#include "Providers/OllamaManager.h"
#include "Providers/OllamaManagerError.h"
#include "Resolution/SheetStyle.h"

#include <QCoreApplication>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <array>
#include <cmath>

namespace quillbrae {
namespace {

using Kind = DiscoveredLocalModel::LocalServerKind;
using Capability = DiscoveredLocalModel::Capability;

// The overall time allowance handed to ensureLoaded, and the wait between its checks.
constexpr std::chrono::seconds kWarmUpBudget{600};
constexpr std::chrono::seconds kWarmUpPollInterval{3};

QString text(std::string_view value)
{
    return QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size()));
}

// Decimal multiples with one unit per value, as file sizes are shown; zero stays a number.
QString byteCount(std::int64_t bytes)
{
    // One decimal in SI units: 4,700,000,000 bytes shows as about "4.7 GB", with the decimal
    // separator following the current locale.
    return QLocale().formattedDataSize(bytes, 1, QLocale::DataSizeSIFormat);
}

QString serverLabel(Kind server)
{
    switch (server) {
    case Kind::ollama:
        return LocalModelsSection::tr("Ollama");
    case Kind::lmStudio:
        return LocalModelsSection::tr("LM Studio");
    case Kind::mlxServer:
        // The last kind falls through, so every path returns a label.
        break;
    }
    return LocalModelsSection::tr("MLX server");
}

QString capabilityLabel(Capability capability)
{
    switch (capability) {
    case Capability::vision:
        return LocalModelsSection::tr("Vision");
    case Capability::reasoning:
        return LocalModelsSection::tr("Reasoning");
    case Capability::tools:
        break;
    }
    return LocalModelsSection::tr("Tools");
}

QString pullErrorText(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const OllamaManagerError& failure) {
        // Only a pullFailed error carries the server's own reason into the message; other manager
        // errors get the generic sentence at the end.
        if (failure.kind() == OllamaManagerError::Kind::pullFailed)
            return LocalModelsSection::tr("Download failed: %1").arg(text(failure.payload()));
    } catch (const AcademicClientError& failure) {
        // Needs both an httpStatus kind and a present code. For example, 500 gives "(HTTP 500)"; a
        // status error without a code falls through to the generic sentence.
        if (const auto code = failure.statusCode(); failure.kind() == AcademicClientError::Kind::httpStatus && code)
            return LocalModelsSection::tr(
                       "Ollama returned an error (HTTP %1). Make sure Ollama is running and try again.")
                .arg(*code);
    } catch (const std::exception&) {
        // Every other failure means Ollama could not be reached; worded below.
    }
    return LocalModelsSection::tr("Couldn't reach Ollama — check that it's running and try again.");
}

bool isCancellation(const std::exception_ptr& error)
{
    try {
        // Rethrowing is how the stored exception's type is tested.
        std::rethrow_exception(error);
    } catch (const CancellationError&) {
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

QHBoxLayout* rowLayout(QWidget* row)
{
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

QWidget* captionWithSymbol(SystemSymbol symbol, Tone tone, const QString& caption, const QWidget* reference)
{
    auto* label = plainLabel(caption, captionFont(reference->font()), tone, nullptr);
    return symbolBeside(symbol, tone, label, nullptr);
}

// A small busy indicator with no measure of how far the work is.
QProgressBar* spinner(const QString& accessibleName)
{
    auto* bar = new QProgressBar;
    // A range of 0 to 0 makes QProgressBar show its busy animation instead of a fill.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setMaximumWidth(48);
    bar->setAccessibleName(accessibleName);
    return bar;
}

} // namespace

// Carries a download's result from the worker thread to the main thread: the captured exception,
// or else the models found after the pull.
struct LocalModelsSection::DownloadOutcome {
    std::exception_ptr error;
    std::vector<DiscoveredLocalModel> rediscovered;
};

LocalModelsSection::Servers LocalModelsSection::Servers::standard()
{
    return {LocalModelScout::defaultProbes(), std::string(OllamaManager::defaultBaseURL)};
}

LocalModelsSection::LocalModelsSection(AppSettings& settings, Servers servers, QWidget* parent)
    : QWidget(parent), settings_(settings), servers_(std::move(servers))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* header = new QWidget;
    auto* headerLayout = rowLayout(header);
    headerLayout->addWidget(new QLabel(tr("On this computer")));
    headerLayout->addStretch();
    refresh_ = new QToolButton;
    refresh_->setObjectName(QStringLiteral("refreshLocalModels"));
    // The style reads its icon files anew for every request, and the section is made each time
    // Settings opens. Never destroyed: an icon must not be destroyed after the application object.
    static const auto* reload = new QIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    refresh_->setIcon(*reload);
    refresh_->setAutoRaise(true);
    refresh_->setToolTip(tr("Refresh"));
    refresh_->setAccessibleName(tr("Refresh"));
    headerLayout->addWidget(refresh_);
    layout->addWidget(header);

    content_ = new QWidget;
    contentLayout_ = new QVBoxLayout(content_);
    contentLayout_->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content_);

    auto* footer = plainLabel(tr("Run models on this computer — no account, no limit, nothing leaves this computer."),
                              captionFont(font()), Tone::secondary, nullptr);
    footer->setObjectName(QStringLiteral("localModelsFooter"));
    layout->addWidget(footer);

    connect(refresh_, &QToolButton::clicked, this, &LocalModelsSection::scanForLocalModels);
    // Rows show whether they are in use, which edits elsewhere change.
    connect(&settings_, &AppSettings::directProviderRawValueChanged, this, &LocalModelsSection::render);
    connect(&settings_, &AppSettings::directCompatibleBaseURLChanged, this, &LocalModelsSection::render);
    connect(&settings_, &AppSettings::directModelCompatibleChanged, this, &LocalModelsSection::render);
    // The first render comes before any scan, so it shows neither rows nor the empty-list message.
    render();
}

LocalModelsSection::~LocalModelsSection()
{
    // A download outlives no section: its thread stops at its next line or network wait.
    if (pullTask_)
        pullTask_->request_stop();
    // Every warm-up shares this one stop source, so one request reaches all of them.
    warmUps_.request_stop();
}

void LocalModelsSection::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Only the first showing starts a scan; later showings keep its result until Refresh is
    // pressed.
    if (!hasScanned_)
        scanForLocalModels();
}

void LocalModelsSection::scanForLocalModels()
{
    // Set before render, so Refresh is disabled and the spinner row replaces the list while the
    // scan runs.
    isScanning_ = true;
    render();
    struct Scan {
        std::vector<DiscoveredLocalModel> models;
        bool ollamaRunning = false;
    };
    auto* watcher = new QFutureWatcher<Scan>(this);
    connect(watcher, &QFutureWatcher<Scan>::finished, this, [this, watcher] {
        watcher->deleteLater();
        Scan scan = watcher->result();
        discovered_ = std::move(scan.models);
        ollamaRunning_ = scan.ollamaRunning;
        hasScanned_ = true;
        isScanning_ = false;
        render();
        emit scanFinished();
    });
    // The worker gets its own copy of the server settings and never touches the section.
    watcher->setFuture(QtConcurrent::run([servers = servers_] {
        Scan scan;
        scan.models = LocalModelScout(std::make_shared<URLSessionFetcher>(), servers.probes).discover({});
        // Ollama counts as running if any discovered model is served by it. Only otherwise does
        // the short-circuiting || ask it directly, so a scan that found Ollama models makes no
        // extra request.
        scan.ollamaRunning = std::any_of(scan.models.begin(), scan.models.end(),
                                         [](const DiscoveredLocalModel& model) { return model.server == Kind::ollama; })
            || OllamaManager(std::make_shared<URLSessionFetcher>(), std::make_shared<URLSessionLineStreamer>(),
                             servers.ollamaBaseURL)
                   .isRunning({});
        return scan;
    }));
}

void LocalModelsSection::applyLocalModel(const DiscoveredLocalModel& model, AppSettings& settings)
{
    // These three settings are exactly what isLocalModelInUse compares. Their change signals
    // re-render the section, so the row switches to "In use".
    settings.setDirectProviderRawValue(text(rawValue(LLMProviderID::openAICompatible)));
    settings.setDirectCompatibleBaseURL(QString::fromStdString(model.baseURL));
    settings.setDirectModelCompatible(QString::fromStdString(model.id));
}

bool LocalModelsSection::isLocalModelInUse(const DiscoveredLocalModel& model, const AppSettings& settings)
{
    // All three must match. The same model ID on another server's address is not in use.
    return settings.directProviderRawValue() == text(rawValue(LLMProviderID::openAICompatible))
        && settings.directCompatibleBaseURL() == QString::fromStdString(model.baseURL)
        && settings.directModelCompatible() == QString::fromStdString(model.id);
}

void LocalModelsSection::clearLocalModel(const DiscoveredLocalModel& model, AppSettings& settings)
{
    // Clears only when this model is the one in use, so Stop Using never wipes a provider chosen
    // elsewhere.
    if (!isLocalModelInUse(model, settings))
        return;
    settings.setDirectProviderRawValue({});
    settings.setDirectCompatibleBaseURL({});
    settings.setDirectModelCompatible({});
}

void LocalModelsSection::useLocalModel(const DiscoveredLocalModel& model)
{
    applyLocalModel(model, settings_);
    // Only Ollama models are warmed up.
    if (model.server == Kind::ollama)
        warmUpOllamaModel(model.id);
}

void LocalModelsSection::stopUsingLocalModel(const DiscoveredLocalModel& model)
{
    clearLocalModel(model, settings_);
}

void LocalModelsSection::warmUpOllamaModel(const std::string& modelID)
{
    // Nobody waits for the warm-up and nothing shows its outcome: the first request only loads faster.
    static_cast<void>(QtConcurrent::run([baseURL = servers_.ollamaBaseURL, modelID, stopToken = warmUps_.get_token()] {
        try {
            OllamaManager(std::make_shared<URLSessionFetcher>(), std::make_shared<URLSessionLineStreamer>(), baseURL)
                .ensureLoaded(
                    modelID, kWarmUpBudget, kWarmUpPollInterval,
                    [](std::chrono::milliseconds wait, std::stop_token stopToken) {
                        // The waits between checks are handed the same stop token as the warm-up
                        // itself.
                        ContinuousClock::sleepFor(wait, stopToken);
                    },
                    stopToken);
        } catch (const std::exception&) {
            // A model that did not load, or whose warm-up was stopped, loads on its first request
            // instead.
        }
    }));
}

void LocalModelsSection::startDownload()
{
    // The old error and progress are cleared, so the block shows "Starting download…" over a busy
    // bar until the first progress report arrives.
    pullError_.reset();
    pullProgress_.reset();
    isPulling_ = true;
    render();
    downloadRecommendedModel(LocalModelRecommendation::current(LocalModelRecommendation::Purpose::text).modelID);
}

void LocalModelsSection::downloadRecommendedModel(const std::string& modelID)
{
    // Each download takes a new number. For example, start (1), cancel (2), start again (3): when
    // the first download finishes, 1 ≠ 3 marks its result as stale.
    const int generation = ++pullGeneration_;
    // A fresh stop source for this download; cancelDownload and the destructor stop it through
    // pullTask_.
    pullTask_.emplace();
    const std::stop_token stopToken = pullTask_->get_token();
    auto* watcher = new QFutureWatcher<DownloadOutcome>(this);
    connect(watcher, &QFutureWatcher<DownloadOutcome>::finished, this, [this, watcher, generation, modelID] {
        watcher->deleteLater();
        finishDownload(generation, watcher->result(), modelID);
    });
    const QPointer<LocalModelsSection> self(this);
    // Progress arrives on the worker thread. It is posted to the application object to run on the
    // main thread, and the QPointer makes a report that arrives after the section is gone do
    // nothing.
    const OllamaManager::ProgressHandler onProgress = [self, generation](const PullProgress& progress) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, generation, progress] {
                // Drops reports from a cancelled or replaced download.
                if (!self || generation != self->pullGeneration_)
                    return;
                self->pullProgress_ = progress;
                self->render();
                emit self->progressShown();
            },
            Qt::QueuedConnection);
    };
    watcher->setFuture(QtConcurrent::run([servers = servers_, modelID, onProgress, stopToken] {
        DownloadOutcome outcome;
        try {
            OllamaManager(std::make_shared<URLSessionFetcher>(), std::make_shared<URLSessionLineStreamer>(),
                          servers.ollamaBaseURL)
                .pull(modelID, onProgress, stopToken);
            // Rediscovery runs only after a pull that did not throw, so the new model can appear
            // in the list. It uses the same stop token as the pull.
            outcome.rediscovered =
                LocalModelScout(std::make_shared<URLSessionFetcher>(), servers.probes).discover(stopToken);
        } catch (...) {
            // Judged on the main thread, where the outcome is shown.
            outcome.error = std::current_exception();
        }
        return outcome;
    }));
}

void LocalModelsSection::finishDownload(int generation, const DownloadOutcome& outcome, const std::string& modelID)
{
    if (generation != pullGeneration_) {
        // Cancelled: a newer download owns the state. With none running, a failure other than the
        // cancellation itself is still worth telling.
        if (!isPulling_ && outcome.error && !isCancellation(outcome.error)) {
            pullError_ = pullErrorText(outcome.error);
            render();
        }
        // Emitted even for stale results, so anyone waiting sees every download end.
        emit downloadFinished();
        return;
    }
    if (outcome.error) {
        // A cancellation shows nothing; any other error is worded by pullErrorText.
        if (!isCancellation(outcome.error))
            pullError_ = pullErrorText(outcome.error);
    } else {
        discovered_ = outcome.rediscovered;
        // Ollama answered the pull, so it counts as running.
        ollamaRunning_ = true;
        const auto isOllama = [](const DiscoveredLocalModel& model) { return model.server == Kind::ollama; };
        // Prefers the model just downloaded, matched by ID among Ollama models. Otherwise it takes
        // the first Ollama model, and if there is none, nothing is selected.
        auto picked = std::find_if(discovered_.begin(), discovered_.end(), [&](const DiscoveredLocalModel& model) {
            return isOllama(model) && model.id == modelID;
        });
        if (picked == discovered_.end())
            picked = std::find_if(discovered_.begin(), discovered_.end(), isOllama);
        if (picked != discovered_.end())
            useLocalModel(DiscoveredLocalModel(*picked));
    }
    isPulling_ = false;
    pullProgress_.reset();
    render();
    emit downloadFinished();
}

void LocalModelsSection::cancelDownload()
{
    if (pullTask_)
        pullTask_->request_stop();
    pullTask_.reset();
    // The bump makes the running download's later result and progress reports stale. isPulling_
    // false brings the Download button back at once.
    ++pullGeneration_;
    isPulling_ = false;
    pullProgress_.reset();
    render();
}

QString LocalModelsSection::progressText() const
{
    // Before the first report, the text shows "Starting download…" as its status.
    const QString status = pullProgress_ ? QString::fromStdString(pullProgress_->status) : tr("Starting download…");
    return tr("Downloading %1 — %2")
        .arg(QString::fromStdString(LocalModelRecommendation::current(LocalModelRecommendation::Purpose::text).modelID),
             status);
}

bool LocalModelsSection::ollamaRunningWithoutModels() const
{
    // True only when Ollama is known to run and none of the discovered models is served by it.
    return ollamaRunning_ && std::none_of(discovered_.begin(), discovered_.end(), [](const auto& model) {
               return model.server == Kind::ollama;
           });
}

void LocalModelsSection::render()
{
    // Refresh stays disabled for the whole scan, so scans never overlap.
    refresh_->setEnabled(!isScanning_);
    // The rows leave the section at once but are deleted only once control is back in the event
    // loop: a row's own button may be the one whose click led here.
    while (QLayoutItem* item = contentLayout_->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // Moving the row under retired_ takes it out of content_ at once, even though deletion
            // waits.
            widget->setParent(retired_.get());
            widget->deleteLater();
        }
        delete item;
    }
    // While scanning, the spinner row is all the section shows; the rows, the recommendation and
    // the link wait for the result.
    if (isScanning_) {
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("scanning"));
        auto* layout = rowLayout(row);
        layout->setSpacing(8);
        layout->addWidget(spinner(tr("Looking for local models…")));
        layout->addWidget(plainLabel(tr("Looking for local models…"), font(), Tone::secondary, nullptr), 1);
        contentLayout_->addWidget(row);
        return;
    }
    for (const DiscoveredLocalModel& model : discovered_)
        contentLayout_->addWidget(modelRow(model));
    // The empty-list message appears only after a scan has finished, never before the first one.
    if (hasScanned_ && discovered_.empty()) {
        auto* empty = plainLabel(tr("No local model servers detected."), font(), Tone::secondary, nullptr);
        empty->setObjectName(QStringLiteral("noLocalServers"));
        contentLayout_->addWidget(empty);
    }
    // Either the recommendation or the link, never both. For example, LM Studio models with no
    // Ollama running show only their rows.
    if (ollamaRunningWithoutModels()) {
        contentLayout_->addWidget(recommendationBlock());
    } else if (hasScanned_ && discovered_.empty() && !ollamaRunning_) {
        auto* link =
            new QLabel(QStringLiteral("<a href=\"https://ollama.com\">%1</a>").arg(tr("Get Ollama").toHtmlEscaped()));
        link->setObjectName(QStringLiteral("getOllama"));
        link->setTextFormat(Qt::RichText);
        // A click opens the link in the system's browser.
        link->setOpenExternalLinks(true);
        link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
        contentLayout_->addWidget(link);
    }
}

QWidget* LocalModelsSection::modelRow(const DiscoveredLocalModel& model)
{
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("localModel"));
    // The model ID is stored as a property, so a row can be found by model.
    row->setProperty("modelID", QString::fromStdString(model.id));
    auto* layout = rowLayout(row);
    auto* details = new QVBoxLayout;
    details->setSpacing(4);
    QFont nameFont = font();
    nameFont.setWeight(QFont::Medium);
    auto* name = plainLabel(QString::fromStdString(model.displayName), nameFont, Tone::primary, nullptr);
    name->setObjectName(QStringLiteral("modelName"));
    details->addWidget(name);
    QString serverLine = serverLabel(model.server);
    // The size is optional. With a size, the line reads like "Ollama · 4.7 GB"; without one, only
    // the server's name is shown.
    if (model.sizeBytes)
        serverLine += QStringLiteral(" \u00B7 ") + byteCount(*model.sizeBytes);
    auto* server = plainLabel(serverLine, captionFont(font()), Tone::secondary, nullptr);
    server->setObjectName(QStringLiteral("modelServer"));
    details->addWidget(server);
    if (!model.capabilities.empty()) {
        auto* badges = new QHBoxLayout;
        badges->setSpacing(4);
        // A fixed order, whatever the order of the set.
        for (Capability capability : {Capability::vision, Capability::reasoning, Capability::tools}) {
            if (!model.capabilities.contains(capability))
                continue;
            auto* badge = plainLabel(capabilityLabel(capability), captionFont(font()), Tone::primary, nullptr);
            badge->setObjectName(QStringLiteral("capabilityBadge"));
            badge->setContentsMargins(6, 2, 6, 2);
            badge->setStyleSheet(QStringLiteral("border-radius: 6px; background: palette(midlight);"));
            badges->addWidget(badge);
        }
        badges->addStretch();
        details->addLayout(badges);
    }
    layout->addLayout(details);
    layout->addStretch();
    // The button lambdas capture the model by value, so they stay valid after render replaces
    // discovered_ and rebuilds the rows.
    if (isLocalModelInUse(model, settings_)) {
        auto* inUse = captionWithSymbol(SystemSymbol::checkmarkCircleFill, Tone::green, tr("In use"), this);
        inUse->setObjectName(QStringLiteral("inUse"));
        inUse->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
        layout->addWidget(inUse, 0, Qt::AlignTop);
        auto* stop = new QPushButton(tr("Stop Using"));
        stop->setObjectName(QStringLiteral("stopUsing"));
        stop->setToolTip(tr("Stop using this provider without deleting the downloaded model"));
        stop->setAccessibleName(tr("Stop Using %1").arg(QString::fromStdString(model.displayName)));
        layout->addSpacing(8);
        layout->addWidget(stop, 0, Qt::AlignTop);
        connect(stop, &QPushButton::clicked, this, [this, model] { stopUsingLocalModel(model); });
    } else {
        auto* use = new QPushButton(tr("Use"));
        use->setObjectName(QStringLiteral("use"));
        use->setAccessibleName(tr("Use %1").arg(QString::fromStdString(model.displayName)));
        layout->addWidget(use, 0, Qt::AlignTop);
        connect(use, &QPushButton::clicked, this, [this, model] { useLocalModel(model); });
    }
    return row;
}

QWidget* LocalModelsSection::recommendationBlock()
{
    const LocalModelRecommendation recommendation =
        LocalModelRecommendation::current(LocalModelRecommendation::Purpose::text);
    auto* block = new QWidget;
    block->setObjectName(QStringLiteral("recommendation"));
    auto* layout = new QVBoxLayout(block);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    // The block shows either the Download offer or, during a pull, the progress with Cancel.
    if (!isPulling_) {
        auto* row = new QWidget;
        auto* rowItems = rowLayout(row);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        QFont titleFont = font();
        titleFont.setWeight(QFont::Medium);
        texts->addWidget(plainLabel(tr("Recommended for this computer: %1").arg(text(recommendation.modelID)),
                                    titleFont, Tone::primary, nullptr));
        // The "~" marks the download size as approximate.
        texts->addWidget(plainLabel(QStringLiteral("~")
                                        + byteCount(static_cast<std::int64_t>(recommendation.approximateDownloadBytes)),
                                    captionFont(font()), Tone::secondary, nullptr));
        rowItems->addLayout(texts);
        rowItems->addStretch();
        auto* download = new QPushButton(tr("Download"));
        download->setObjectName(QStringLiteral("download"));
        connect(download, &QPushButton::clicked, this, &LocalModelsSection::startDownload);
        rowItems->addWidget(download);
        layout->addWidget(row);
        layout->addWidget(plainLabel(text(recommendation.note), captionFont(font()), Tone::secondary, nullptr));
    } else {
        auto* progress = new QWidget;
        auto* progressLayout = new QVBoxLayout(progress);
        progressLayout->setContentsMargins(0, 0, 0, 0);
        progressLayout->setSpacing(6);
        auto* label = plainLabel(progressText(), font(), Tone::secondary, nullptr);
        label->setObjectName(QStringLiteral("progressText"));
        // With no report yet, or a report without a fraction, the bar gets a range of 0 to 0 and
        // shows as busy without a percentage.
        const std::optional<double> fraction = pullProgress_ ? pullProgress_->fraction() : std::nullopt;
        auto* bar = new QProgressBar;
        bar->setObjectName(QStringLiteral("progressBar"));
        bar->setAccessibleName(progressText());
        bar->setRange(0, fraction ? 100 : 0);
        if (fraction) {
            // Truncated, since a download at 99.9 % is not finished; the small allowance keeps 29 of
            // 100 (0.29 × 100 = 28.999… in binary) from showing as 28.
            const int percent = static_cast<int>(std::floor(*fraction * 100 + 1e-9));
            bar->setValue(percent);
            bar->setFormat(QStringLiteral("%1%").arg(percent));
            bar->setTextVisible(true);
        } else {
            bar->setTextVisible(false);
        }
        progressLayout->addWidget(label);
        progressLayout->addWidget(bar);
        auto* cancel = new QPushButton(tr("Cancel"));
        cancel->setObjectName(QStringLiteral("cancelDownload"));
        connect(cancel, &QPushButton::clicked, this, &LocalModelsSection::cancelDownload);
        progressLayout->addWidget(cancel, 0, Qt::AlignLeft);
        layout->addWidget(progress);
    }
    // A failure stays under whichever half is showing until the next startDownload clears it.
    if (pullError_) {
        auto* error = captionWithSymbol(SystemSymbol::exclamationmarkTriangle, Tone::orange, *pullError_, this);
        error->setObjectName(QStringLiteral("pullError"));
        layout->addWidget(error);
    }
    return block;
}

} // namespace quillbrae
