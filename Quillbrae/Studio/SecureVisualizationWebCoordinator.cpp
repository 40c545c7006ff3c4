/*
 * Decides which navigations and responses the chart preview page may take, and hands it the latest
 * renderer payload once it has loaded. Both policy checks compare URLs only after resolving their
 * path segments, so a path with ".." steps matches the page it leads to. A payload is parsed into
 * a JSON object before the evaluator sees it. Parse failures and payloads that are not objects go
 * straight to the error reporter, and evaluation failures reach it later through a completion that
 * holds the reporter only weakly.
 */
#include "Studio/SecureVisualizationWebCoordinator.h"

#include "Charts/VisualizationRendererError.h"
#include "Foundation/FailureDescription.h"
#include "Platform/JSONReader.h"

#include <QCoreApplication>

namespace quillbrae {

namespace {

QUrl standardized(const QUrl& url)
{
    return url.adjusted(QUrl::NormalizePathSegments);
}

// The path as a file-system path is written, without a closing "/", so that the folder's own path
// followed by "/" is the start of every path inside it.
QString folderPath(const QUrl& folder)
{
    return standardized(folder).adjusted(QUrl::StripTrailingSlash).path(QUrl::FullyDecoded);
}

// The payload as the page's render entry takes it. A document that is not an object or an array
// is not the JSON of a page payload at all; an array is, but it is not one the page can draw.
nlohmann::json payloadObject(const std::string& json)
{
    nlohmann::json document = parseJSON(json);
    // Scalars such as 42 or "text" raise a JSON read error. An array passes this check and is
    // refused just below as a renderer error.
    if (!document.is_object() && !document.is_array())
        throw JSONReadError(JSONReadError::Kind::malformedJSON, {});
    if (!document.is_object())
        throw VisualizationRendererError::malformedPayload();
    return document;
}

void report(const SecureVisualizationWebCoordinator::ErrorReporter& onError, const std::exception& failure)
{
    // The message is translated under the coordinator's context, and %1 is filled with the
    // failure's localized description.
    onError(QCoreApplication::translate("SecureVisualizationWebCoordinator", "Visualization preview failed: %1")
                .arg(localizedDescription(failure)));
}

} // namespace

// The reporter is wrapped in a shared_ptr so that pending evaluation completions can hold it
// weakly.
SecureVisualizationWebCoordinator::SecureVisualizationWebCoordinator(QUrl initialURL, QUrl rendererRoot,
                                                                     Evaluator evaluator, ErrorReporter onError)
    : initialURL_(std::move(initialURL)), rendererRoot_(std::move(rendererRoot)), evaluator_(std::move(evaluator)),
      onError_(std::make_shared<const ErrorReporter>(std::move(onError)))
{
}

SecurePreviewPolicy
SecureVisualizationWebCoordinator::decidePolicyForNavigationAction(const SecurePreviewNavigationAction& action,
                                                                   const QUrl& currentURL) const
{
    // Each failed check cancels. The order only decides which rule refuses first.
    if (action.targetFrame != SecurePreviewNavigationAction::TargetFrame::mainFrame)
        return SecurePreviewPolicy::cancel;
    if (action.url.isEmpty() || !action.url.isLocalFile())
        return SecurePreviewPolicy::cancel;
    const QUrl target = standardized(action.url);
    // Only the renderer page itself passes, not another file of its folder.
    if (target != standardized(initialURL_))
        return SecurePreviewPolicy::cancel;
    // The added "/" keeps out a sibling such as /srv/renderer-old. It also refuses the folder
    // itself, since "/srv/renderer" does not start with "/srv/renderer/".
    if (!target.path(QUrl::FullyDecoded).startsWith(folderPath(rendererRoot_) + QLatin1Char('/')))
        return SecurePreviewPolicy::cancel;
    // A non-empty current URL means a document is already shown, so reloads and every later
    // navigation are refused.
    if (!currentURL.isEmpty())
        return SecurePreviewPolicy::cancel;
    return SecurePreviewPolicy::allow;
}

SecurePreviewPolicy SecureVisualizationWebCoordinator::decidePolicyForNavigationResponse(
    const SecurePreviewNavigationResponse& response) const
{
    return allowsResponse(response.url, initialURL_, response.canShowMIMEType, response.mimeType)
        ? SecurePreviewPolicy::allow
        : SecurePreviewPolicy::cancel;
}

bool SecureVisualizationWebCoordinator::allowsResponse(const QUrl& url, const QUrl& initialURL, bool canShowMIMEType,
                                                       const std::optional<QString>& mimeType)
{
    // The MIME type is lower-cased first, so "TEXT/HTML" passes. An absent type fails.
    return canShowMIMEType && !url.isEmpty() && standardized(url) == standardized(initialURL) && mimeType
        && mimeType->toLower() == QLatin1String("text/html");
}

void SecureVisualizationWebCoordinator::didFinishNavigation()
{
    // The flag stays set even when there is no payload to push.
    ready_ = true;
    pushLatestPayload();
}

void SecureVisualizationWebCoordinator::pushLatestPayload()
{
    if (!latestPayload_)
        return;
    nlohmann::json payload;
    // Only these two error kinds are turned into reports. Any other exception from parsing reaches
    // the caller.
    try {
        payload = payloadObject(*latestPayload_);
    } catch (const JSONReadError& failure) {
        report(*onError_, failure);
        return;
    } catch (const VisualizationRendererError& failure) {
        report(*onError_, failure);
        return;
    }
    // The completion keeps only a weak reference. Once the coordinator and its strong reference
    // are gone, lock() yields null and nothing is reported. A null failure means the page took the
    // payload.
    evaluator_(payload, [weakOnError = std::weak_ptr<const ErrorReporter>(onError_)](std::exception_ptr failure) {
        const auto onError = weakOnError.lock();
        if (!failure || !onError)
            return;
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& error) {
            report(*onError, error);
        }
    });
}

} // namespace quillbrae
