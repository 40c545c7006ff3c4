#include "Platform/URLSessionFetcher.h"

#include "Platform/Cancellation.h"
#include "Platform/HTTPTransportError.h"
#include "Platform/HTTPURL.h"
#include "Platform/LoopbackHost.h"
#include "Platform/ProxyBypass.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <exception>
#include <limits>
#include <memory>
#include <optional>

namespace quillbrae {
namespace {

using Clock = std::chrono::steady_clock;
using Kind = HTTPTransportError::Kind;

constexpr long kMaximumRedirects = 10;

void initialiseCurlOnce()
{
    // libcurl's global set-up is not safe to race; a function-local static runs it once.
    static const CURLcode initialised = curl_global_init(CURL_GLOBAL_DEFAULT);
    if (initialised != CURLE_OK)
        throw HTTPTransportError(Kind::other, initialised);
}

bool isToken(std::string_view text)
{
    constexpr std::string_view kPunctuation = "!#$%&'*+-.^_`|~";
    return !text.empty() && std::ranges::all_of(text, [&](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
            || kPunctuation.find(c) != std::string_view::npos;
    });
}

bool isHeaderValue(std::string_view text)
{
    return text.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

// Refuses, before anything is sent, what the HTTP stack would send in another form than built or
// what must not be sent at all; gives the parts of the URL the exchange is decided on.
HTTPURL validate(const HTTPRequest& request)
{
    auto url = HTTPURL::parse(request.url);
    if (!url || !isToken(request.method) || request.timeout.count() <= 0)
        throw HTTPTransportError(Kind::invalidRequest);
    for (const auto& header : request.headers) {
        if (!isToken(header.name) || !isHeaderValue(header.value))
            throw HTTPTransportError(Kind::invalidRequest);
    }
    if (request.carriesSecret && url->scheme != "https" && !isLoopbackHost(url->host))
        throw HTTPTransportError(Kind::secretNotProtected);
    return std::move(*url);
}

// The hosts the user's environment sends past its proxy, under libcurl's names for them.
std::string environmentNoProxy()
{
    for (const char* name : {"no_proxy", "NO_PROXY"}) {
        if (const char* value = std::getenv(name))
            return value;
    }
    return {};
}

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
    const URLSessionFetcher::BodyReceiver* receive = nullptr;
    // What the receiver threw: exceptions must not cross libcurl's C frames, so it is carried
    // over and thrown again once the transfer has stopped.
    std::exception_ptr receiverFailure;
    bool receiverHadEnough = false;
    Clock::time_point lastActivity = Clock::now();
    curl_off_t uploaded = 0;
};

std::size_t receiveBody(char* data, std::size_t size, std::size_t count, void* context)
{
    auto& transfer = *static_cast<Transfer*>(context);
    const std::size_t length = size * count;
    long status = 0;
    curl_easy_getinfo(transfer.handle, CURLINFO_RESPONSE_CODE, &status);
    try {
        const auto reception = (*transfer.receive)(status, std::string_view(data, length));
        // A receiver that takes its time is not an idle connection.
        transfer.lastActivity = Clock::now();
        if (reception == StreamReception::enough) {
            transfer.receiverHadEnough = true;
            return 0; // anything but `length` stops the transfer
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

HeaderList headerList(const HTTPRequest& request)
{
    HeaderList list;
    const auto append = [&](const std::string& line) {
        curl_slist* extended = curl_slist_append(list.get(), line.c_str());
        if (extended == nullptr)
            throw HTTPTransportError(Kind::other, CURLE_OUT_OF_MEMORY);
        list.release();
        list.reset(extended);
    };
    for (const auto& header : request.headers) {
        // "Name:" would remove the header; "Name;" is libcurl's form for an empty value.
        append(header.value.empty() ? header.name + ";" : header.name + ": " + header.value);
    }
    // No "Expect: 100-continue" pause before larger bodies, and no form content type that the
    // request did not ask for.
    if (!request.header("Expect"))
        append("Expect:");
    if (!request.header("Content-Type"))
        append("Content-Type:");
    return list;
}

HTTPTransportError transportError(CURLcode code, CURL* handle)
{
    switch (code) {
    case CURLE_FILESIZE_EXCEEDED:
        return HTTPTransportError(Kind::tooLarge, code);
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
        return HTTPTransportError(Kind::cannotConnect, code);
    case CURLE_OPERATION_TIMEDOUT:
        return HTTPTransportError(Kind::timedOut, code);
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
        return HTTPTransportError(Kind::tls, code);
    case CURLE_UNSUPPORTED_PROTOCOL: {
        // Either a redirect to a scheme other than http and https, or a reply that is no HTTP.
        long status = 0;
        curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
        return HTTPTransportError(status >= 300 && status <= 399 ? Kind::redirectRefused : Kind::other, code);
    }
    default:
        return HTTPTransportError(Kind::other, code);
    }
}

struct Exchanged {
    std::int64_t status = 0;
    std::string finalURL; // after any redirects followed
};

template <typename T>
void setOption(CURL* handle, CURLoption option, T value)
{
    const CURLcode result = curl_easy_setopt(handle, option, value);
    if (result != CURLE_OK)
        throw HTTPTransportError(Kind::other, result);
}

// Runs one exchange on the calling thread, handing the body to `receive` as it arrives. A body
// limit makes a response that announces a longer body fail before any of it is read.
Exchanged perform(const HTTPRequest& request, const std::stop_token& stopToken,
                  const URLSessionFetcher::BodyReceiver& receive, std::optional<std::size_t> announcedBodyLimit)
{
    const HTTPURL url = validate(request);
    throwIfCancelled(stopToken);

    // Declared before the handles that point at them, so they outlive the handles.
    Transfer transfer;
    transfer.receive = &receive;
    const HeaderList headers = headerList(request);
    const std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
    const std::unique_ptr<CURLM, MultiDeleter> multi(curl_multi_init());
    if (!easy || !multi)
        throw HTTPTransportError(Kind::other, CURLE_FAILED_INIT);

    CURL* handle = easy.get();
    transfer.handle = handle;
    setOption(handle, CURLOPT_URL, request.url.c_str());
    setOption(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    setOption(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    setOption(handle, CURLOPT_NOSIGNAL, 1L);
    setOption(handle, CURLOPT_HTTPHEADER, headers.get());
    setOption(handle, CURLOPT_FOLLOWLOCATION, request.followsRedirects() ? 1L : 0L);
    setOption(handle, CURLOPT_MAXREDIRS, kMaximumRedirects);
    // A proxy named in the environment sees what it forwards. Servers on this computer and on the
    // user's own network are reached directly, so a key over plain http (allowed only to a
    // loopback host) and a document sent to a local model never meet a proxy; https always passes
    // a proxy inside a tunnel (CONNECT), TLS from end to end. The decision is ours alone: libcurl's
    // own reading of no_proxy is switched off when the proxy is to be used.
    if (bypassesProxy(url.host, environmentNoProxy()))
        setOption(handle, CURLOPT_PROXY, "");
    else
        setOption(handle, CURLOPT_NOPROXY, "");
    if (announcedBodyLimit)
        setOption(handle, CURLOPT_MAXFILESIZE_LARGE,
                  static_cast<curl_off_t>(
                      std::min<std::size_t>(*announcedBodyLimit, std::numeric_limits<curl_off_t>::max())));
    setOption(handle, CURLOPT_WRITEFUNCTION, receiveBody);
    setOption(handle, CURLOPT_WRITEDATA, &transfer);
    setOption(handle, CURLOPT_HEADERFUNCTION, receiveHeader);
    setOption(handle, CURLOPT_HEADERDATA, &transfer);
    setOption(handle, CURLOPT_XFERINFOFUNCTION, reportProgress);
    setOption(handle, CURLOPT_XFERINFODATA, &transfer);
    setOption(handle, CURLOPT_NOPROGRESS, 0L);
    if (request.method == "GET" && request.body.empty()) {
        setOption(handle, CURLOPT_HTTPGET, 1L);
    } else {
        setOption(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
        setOption(handle, CURLOPT_POSTFIELDS, request.body.data());
        if (request.method != "POST")
            setOption(handle, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    }

    if (curl_multi_add_handle(multi.get(), handle) != CURLM_OK)
        throw HTTPTransportError(Kind::other, CURLE_FAILED_INIT);
    struct Detach {
        CURLM* multi;
        CURL* easy;
        ~Detach() { curl_multi_remove_handle(multi, easy); }
    } detach{multi.get(), handle};
    // Declared after the handles, so it is unregistered before they go.
    const std::stop_callback wake(stopToken, [target = multi.get()] { curl_multi_wakeup(target); });

    transfer.lastActivity = Clock::now();
    int running = 1;
    while (true) {
        const CURLMcode performed = curl_multi_perform(multi.get(), &running);
        if (performed != CURLM_OK)
            throw HTTPTransportError(Kind::other, performed);
        if (running == 0)
            break;
        throwIfCancelled(stopToken);
        const auto idle = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - transfer.lastActivity);
        if (idle >= request.timeout)
            throw HTTPTransportError(Kind::timedOut);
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
    if (transfer.receiverFailure)
        std::rethrow_exception(transfer.receiverFailure);
    if (result != CURLE_OK && !(transfer.receiverHadEnough && result == CURLE_WRITE_ERROR))
        throw transportError(result, handle);

    long status = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    const char* redirectTarget = nullptr;
    curl_easy_getinfo(handle, CURLINFO_REDIRECT_URL, &redirectTarget);
    if (!request.followsRedirects() && status >= 300 && status <= 399 && redirectTarget != nullptr)
        throw HTTPTransportError(Kind::redirectRefused);
    const char* finalURL = nullptr;
    curl_easy_getinfo(handle, CURLINFO_EFFECTIVE_URL, &finalURL);
    return {status, finalURL != nullptr ? finalURL : request.url};
}

} // namespace

URLSessionFetcher::URLSessionFetcher()
{
    initialiseCurlOnce();
}

std::string URLSessionFetcher::data(const HTTPRequest& request, std::stop_token stopToken) const
{
    return exchange(request, std::move(stopToken)).successBody();
}

HTTPResponse URLSessionFetcher::exchange(const HTTPRequest& request, std::stop_token stopToken) const
{
    std::string body;
    const std::size_t limit = request.responseByteLimit;
    const BodyReceiver collect = [&](std::int64_t, std::string_view piece) {
        if (piece.size() > limit - body.size())
            throw HTTPTransportError(Kind::tooLarge, CURLE_WRITE_ERROR);
        body.append(piece);
        return StreamReception::more;
    };
    Exchanged exchanged = perform(request, stopToken, collect, limit);
    return HTTPResponse{exchanged.status, std::move(body), std::move(exchanged.finalURL)};
}

std::int64_t URLSessionFetcher::stream(const HTTPRequest& request, std::stop_token stopToken,
                                       const BodyReceiver& receive) const
{
    return perform(request, stopToken, receive, std::nullopt).status;
}

} // namespace quillbrae
