#pragma once

#include "Providers/DiscoveredLocalModel.h"
#include "Providers/LocalModelScout.h"
#include "Providers/PullProgress.h"

#include <QWidget>

#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

class QToolButton;
class QVBoxLayout;

namespace quillbrae {

class AppSettings;

// Finds the model servers running on this computer, lists their models and routes the model stage
// to one of them through the OpenAI-compatible provider settings. When Ollama runs without a
// model, offers the model recommended for this computer and downloads it with progress.
class LocalModelsSection : public QWidget {
    Q_OBJECT

public:
    // Where the servers are asked: the scout's probes and Ollama's root address.
    struct Servers {
        std::vector<LocalModelScout::Probe> probes;
        std::string ollamaBaseURL;

        static Servers standard();
    };

    explicit LocalModelsSection(AppSettings& settings, Servers servers = Servers::standard(),
                                QWidget* parent = nullptr);
    ~LocalModelsSection() override;

    void scanForLocalModels();
    void useLocalModel(const DiscoveredLocalModel& model);
    void stopUsingLocalModel(const DiscoveredLocalModel& model);
    void startDownload();
    void cancelDownload();
    QString progressText() const;

    static void applyLocalModel(const DiscoveredLocalModel& model, AppSettings& settings);
    static bool isLocalModelInUse(const DiscoveredLocalModel& model, const AppSettings& settings);
    static void clearLocalModel(const DiscoveredLocalModel& model, AppSettings& settings);

signals:
    // A scan, or a download with its rediscovery, ended and its outcome is shown.
    void scanFinished();
    void downloadFinished();
    // A progress report of the running download is shown.
    void progressShown();

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct DownloadOutcome;

    void downloadRecommendedModel(const std::string& modelID);
    void finishDownload(int generation, const DownloadOutcome& outcome, const std::string& modelID);
    void warmUpOllamaModel(const std::string& modelID);
    bool ollamaRunningWithoutModels() const;
    void render();
    QWidget* modelRow(const DiscoveredLocalModel& model);
    QWidget* recommendationBlock();

    AppSettings& settings_;
    Servers servers_;
    bool isScanning_ = false;
    bool hasScanned_ = false;
    std::vector<DiscoveredLocalModel> discovered_;
    bool ollamaRunning_ = false;
    bool isPulling_ = false;
    std::optional<PullProgress> pullProgress_;
    std::optional<QString> pullError_;
    std::optional<std::stop_source> pullTask_;
    // Stops the warm-ups this section started, so that none outlives it (the app waits for them
    // when it quits).
    std::stop_source warmUps_;
    // Counts downloads started and cancelled: a download that ends or reports after a cancel, or
    // after a newer download began, must not write over the state that followed it.
    int pullGeneration_ = 0;

    QToolButton* refresh_ = nullptr;
    QWidget* content_ = nullptr;
    QVBoxLayout* contentLayout_ = nullptr;
    // Never shown; holds replaced rows until they are deleted.
    std::unique_ptr<QWidget> retired_ = std::make_unique<QWidget>();
};

} // namespace quillbrae
