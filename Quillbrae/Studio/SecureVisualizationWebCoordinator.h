#pragma once

#include <QString>
#include <QUrl>

#include <nlohmann/json_fwd.hpp>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace quillbrae {

enum class SecurePreviewPolicy { cancel, allow };

// A navigation a web page asks for: the frame it targets and the URL it requests (empty: none).
struct SecurePreviewNavigationAction {
    enum class TargetFrame { none, mainFrame, subframe };

    TargetFrame targetFrame = TargetFrame::none;
    QUrl url;
};

// A response about to be shown: its URL (empty: none), its MIME type without parameters, and
// whether the page could show that type at all.
struct SecurePreviewNavigationResponse {
    QUrl url;
    std::optional<QString> mimeType;
    bool canShowMIMEType = false;
};

// The policy of a locked-down web preview of a chart, for a host that shows a local renderer page
// instead of the studio's own drawing. Exactly one document ever loads: the renderer page at
// `initialURL`, inside the folder `rendererRoot`, once, as the main frame's first document and as
// HTML; every other navigation and response is refused without a word. When the page has loaded,
// the latest renderer payload is handed to it through the host's evaluator. Only payload failures
// are reported, each as one line through `onError`.
//
// The host owns the page: it asks this object before each navigation and response, tells it when
// the page has loaded, and evaluates the payload in the page. A host opens no second window for the
// page and cancels every download at once; there is nothing to decide for those. Everything runs on
// the main thread.
class SecureVisualizationWebCoordinator {
public:
    // Called once with the evaluation's failure, or with none when the page took the payload. It
    // may be called after the coordinator is gone; it then reports nothing.
    using EvaluationCompletion = std::function<void(std::exception_ptr failure)>;
    // Runs the page's render entry with the payload object.
    using Evaluator = std::function<void(const nlohmann::json& payload, EvaluationCompletion completion)>;
    using ErrorReporter = std::function<void(const QString& message)>;

    SecureVisualizationWebCoordinator(QUrl initialURL, QUrl rendererRoot, Evaluator evaluator, ErrorReporter onError);

    // Allows only a main-frame navigation to the renderer page, inside the renderer folder, while
    // the page shows no document yet (`currentURL` empty).
    SecurePreviewPolicy decidePolicyForNavigationAction(const SecurePreviewNavigationAction& action,
                                                        const QUrl& currentURL) const;
    SecurePreviewPolicy decidePolicyForNavigationResponse(const SecurePreviewNavigationResponse& response) const;
    // True for a response of the renderer page as HTML (any letter case) that the page can show.
    static bool allowsResponse(const QUrl& url, const QUrl& initialURL, bool canShowMIMEType,
                               const std::optional<QString>& mimeType);

    // The page has loaded: the coordinator is ready and pushes the latest payload.
    void didFinishNavigation();

    // The renderer payload's JSON, {"data": rows, "spec": specification}, to show next.
    void setLatestPayload(std::string json) { latestPayload_ = std::move(json); }
    const std::optional<std::string>& latestPayload() const { return latestPayload_; }
    bool isReady() const { return ready_; }

    // Hands the latest payload, if any, to the evaluator as a JSON object. A payload that is no
    // JSON object is reported and never evaluated.
    void pushLatestPayload();

private:
    QUrl initialURL_;
    QUrl rendererRoot_;
    Evaluator evaluator_;
    // Shared with pending completions, which hold it weakly: once the coordinator is gone, a late
    // completion finds nobody to report to.
    std::shared_ptr<const ErrorReporter> onError_;
    std::optional<std::string> latestPayload_;
    bool ready_ = false;
};

} // namespace quillbrae
