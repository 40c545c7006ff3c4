#include "HTTPTransport/HTTPTransportModule.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <limits>
#include <memory>

namespace quillbrae {
namespace {

using Clock = std::chrono::steady_clock;
using Kind = HTTPTransportError::Kind;
using Failure = HTTPTransferOutcome::Failure;

constexpr long kMaximumRedirects = 10;

// Ends an exchange from deep inside its set-up or its loop; caught in exchange(), never outside the
// module.
struct Failed {
    Failure failure;
};

struct EasyDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct MultiDeleter {
    void operator()(CURLM* handle) const { curl_multi_cleanup(handle); }
};
struct ListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using HeaderList = std::unique_ptr<curl_slist, ListDeleter>;

// The state the transfer callbacks share with the waiting loop; all of it is touched only on the
// calling thread, inside curl_multi_perform.
struct Transfer {
    CURL* handle = nullptr;
    const HTTPTransportLibrary::BodyReceiver* receive = nullptr;
    std::optional<std::size_t> bodyLimit;
    std::size_t received = 0;
    // What the receiver threw: exceptions must not cross libcurl's C frames, so it is carried
    // over and thrown again once the transfer has stopped.
    std::exception_ptr receiverFailure;
    bool receiverHadEnough = false;
    bool passedBodyLimit = false;
    Clock::time_point lastActivity = Clock::now();
    curl_off_t uploaded = 0;
};

std::size_t receiveBody(char* data, std::size_t size, std::size_t count, void* context)
{
    auto& transfer = *static_cast<Transfer*>(context);
    const std::size_t length = size * count;
    if (transfer.bodyLimit && length > *transfer.bodyLimit - transfer.received) {
        transfer.passedBodyLimit = true;
        return 0; // anything but `length` stops the transfer
    }
    transfer.received += length;
    long status = 0;
    curl_easy_getinfo(transfer.handle, CURLINFO_RESPONSE_CODE, &status);
    try {
        const auto reception = (*transfer.receive)(status, std::string_view(data, length));
        // A receiver that takes its time is not an idle connection.
        transfer.lastActivity = Clock::now();
        if (reception == StreamReception::enough) {
            transfer.receiverHadEnough = true;
            return 0;
        }
        return length;
    } catch (...) {
        transfer.receiverFailure = std::current_exception();
        return 0;
    }
}

std::size_t receiveHeader(char*, std::size_t size, std::size_t count, void* context)
{
    static_cast<Transfer*>(context)->lastActivity = Clock::now();
    return size * count;
}

int reportProgress(void* context, curl_off_t, curl_off_t, curl_off_t, curl_off_t uploadedNow)
{
    auto& transfer = *static_cast<Transfer*>(context);
    if (uploadedNow != transfer.uploaded) {
        transfer.uploaded = uploadedNow;
        transfer.lastActivity = Clock::now();
    }
    return 0;
}

HeaderList headerList(const std::vector<std::string>& lines)
{
    HeaderList list;
    for (const std::string& line : lines) {
        curl_slist* extended = curl_slist_append(list.get(), line.c_str());
        if (extended == nullptr)
            throw Failed{{Kind::other, CURLE_OUT_OF_MEMORY}};
        list.release();
        list.reset(extended);
    }
    return list;
}

Failure transportFailure(CURLcode code, CURL* handle)
{
    switch (code) {
    case CURLE_FILESIZE_EXCEEDED:
        return {Kind::tooLarge, code};
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
        return {Kind::cannotConnect, code};
    case CURLE_OPERATION_TIMEDOUT:
        return {Kind::timedOut, code};
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_USE_SSL_FAILED:
        return {Kind::tls, code};
    case CURLE_UNSUPPORTED_PROTOCOL: {
        // Either a redirect to a scheme other than http and https, or a reply that is no HTTP.
        long status = 0;
        curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
        return {status >= 300 && status <= 399 ? Kind::redirectRefused : Kind::other, code};
    }
    default:
        return {Kind::other, code};
    }
}

template <typename T>
void setOption(CURL* handle, CURLoption option, T value)
{
    const CURLcode result = curl_easy_setopt(handle, option, value);
    if (result != CURLE_OK)
        throw Failed{{Kind::other, result}};
}

void setRequest(CURL* handle, const HTTPTransfer& transfer, const curl_slist* headers, Transfer& state)
{
    const HTTPRequest& request = transfer.request;
    setOption(handle, CURLOPT_URL, request.url.c_str());
    setOption(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    setOption(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    setOption(handle, CURLOPT_NOSIGNAL, 1L);
    setOption(handle, CURLOPT_HTTPHEADER, headers);
    setOption(handle, CURLOPT_FOLLOWLOCATION, transfer.followsRedirects ? 1L : 0L);
    setOption(handle, CURLOPT_MAXREDIRS, kMaximumRedirects);
    // The decision on the proxy is the fetcher's alone: libcurl's own reading of no_proxy is
    // switched off when the proxy is to be used.
    if (transfer.bypassesProxy)
        setOption(handle, CURLOPT_PROXY, "");
    else
        setOption(handle, CURLOPT_NOPROXY, "");
    // A response that announces a longer body fails before any of it is read.
    if (transfer.bodyLimit)
        setOption(handle, CURLOPT_MAXFILESIZE_LARGE,
                  static_cast<curl_off_t>(
                      std::min<std::size_t>(*transfer.bodyLimit, std::numeric_limits<curl_off_t>::max())));
    setOption(handle, CURLOPT_WRITEFUNCTION, receiveBody);
    setOption(handle, CURLOPT_WRITEDATA, &state);
    setOption(handle, CURLOPT_HEADERFUNCTION, receiveHeader);
    setOption(handle, CURLOPT_HEADERDATA, &state);
    setOption(handle, CURLOPT_XFERINFOFUNCTION, reportProgress);
    setOption(handle, CURLOPT_XFERINFODATA, &state);
    setOption(handle, CURLOPT_NOPROGRESS, 0L);
    if (request.method == "GET" && request.body.empty()) {
        setOption(handle, CURLOPT_HTTPGET, 1L);
    } else {
        setOption(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
        setOption(handle, CURLOPT_POSTFIELDS, request.body.data());
        if (request.method != "POST")
            setOption(handle, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    }
}

// Runs the exchange until it ends, fails or is stopped.
HTTPTransferOutcome perform(const HTTPTransfer& transfer, const std::stop_token& stopToken,
                            const HTTPTransportLibrary::BodyReceiver& receive)
{
    const HTTPRequest& request = transfer.request;
    // Declared before the handles that point at them, so they outlive the handles.
    Transfer state;
    state.receive = &receive;
    state.bodyLimit = transfer.bodyLimit;
    const HeaderList headers = headerList(transfer.headerLines);
    const std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
    const std::unique_ptr<CURLM, MultiDeleter> multi(curl_multi_init());
    if (!easy || !multi)
        throw Failed{{Kind::other, CURLE_FAILED_INIT}};

    CURL* handle = easy.get();
    state.handle = handle;
    setRequest(handle, transfer, headers.get(), state);

    if (curl_multi_add_handle(multi.get(), handle) != CURLM_OK)
        throw Failed{{Kind::other, CURLE_FAILED_INIT}};
    struct Detach {
        CURLM* multi;
        CURL* easy;
        ~Detach() { curl_multi_remove_handle(multi, easy); }
    } detach{multi.get(), handle};
    // Declared after the handles, so it is unregistered before they go.
    const std::stop_callback wake(stopToken, [target = multi.get()] { curl_multi_wakeup(target); });

    HTTPTransferOutcome outcome;
    state.lastActivity = Clock::now();
    int running = 1;
    while (true) {
        const CURLMcode performed = curl_multi_perform(multi.get(), &running);
        if (performed != CURLM_OK)
            throw Failed{{Kind::other, performed}};
        if (running == 0)
            break;
        if (stopToken.stop_requested()) {
            outcome.cancelled = true;
            return outcome;
        }
        const auto idle = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - state.lastActivity);
        if (idle >= request.timeout)
            throw Failed{{Kind::timedOut, 0}};
        // Returns early on socket activity, on libcurl's own timers and on a stop request's wake-up.
        const auto wait = std::min<std::chrono::milliseconds::rep>((request.timeout - idle).count(), INT_MAX);
        curl_multi_poll(multi.get(), nullptr, 0, static_cast<int>(wait), nullptr);
    }

    int pending = 0;
    CURLcode result = CURLE_OK;
    while (const CURLMsg* message = curl_multi_info_read(multi.get(), &pending)) {
        if (message->msg == CURLMSG_DONE && message->easy_handle == handle)
            result = message->data.result;
    }
    if (state.receiverFailure) {
        outcome.receiverFailure = state.receiverFailure;
        return outcome;
    }
    if (state.passedBodyLimit)
        throw Failed{{Kind::tooLarge, CURLE_WRITE_ERROR}};
    if (result != CURLE_OK && !(state.receiverHadEnough && result == CURLE_WRITE_ERROR))
        throw Failed{transportFailure(result, handle)};

    long status = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    outcome.status = status;
    const char* redirectTarget = nullptr;
    curl_easy_getinfo(handle, CURLINFO_REDIRECT_URL, &redirectTarget);
    outcome.redirectOffered = redirectTarget != nullptr;
    const char* finalURL = nullptr;
    curl_easy_getinfo(handle, CURLINFO_EFFECTIVE_URL, &finalURL);
    if (finalURL != nullptr)
        outcome.finalURL = finalURL;
    return outcome;
}

} // namespace

HTTPTransferOutcome HTTPTransportModule::exchange(const HTTPTransfer& transfer, std::stop_token stopToken,
                                                  const BodyReceiver& receive) const
{
    if (initialisation_ != CURLE_OK)
        return {.failure = Failure{Kind::other, initialisation_}};
    try {
        return perform(transfer, stopToken, receive);
    } catch (const Failed& failed) {
        return {.failure = failed.failure};
    }
}

} // namespace quillbrae
