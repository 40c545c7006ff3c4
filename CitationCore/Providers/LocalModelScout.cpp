#include "Providers/LocalModelScout.h"

#include "Platform/AcademicClientError.h"
#include "Platform/Cancellation.h"
#include "Platform/ConcurrentMap.h"
#include "Platform/HTTPTransportError.h"
#include "Platform/ICUSupport.h"
#include "Platform/JSONReader.h"
#include "Platform/Text.h"
#include "Providers/LocalModelCapabilityInference.h"
#include "Providers/OllamaTagsResponse.h"
#include "Providers/OpenAIListResponse.h"

#include <unicode/uchar.h>
#include <unicode/uniset.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <optional>
#include <set>
#include <stdexcept>
#include <string_view>
#include <utility>

namespace quillbrae {
namespace {

using Kind = DiscoveredLocalModel::LocalServerKind;

std::vector<DiscoveredLocalModel> modelsFromTags(const OllamaTagsResponse& tags, const LocalModelScout::Probe& probe)
{
    std::vector<DiscoveredLocalModel> found;
    for (const auto& model : tags.models.value_or(std::vector<OllamaTagsResponse::Model>{})) {
        if (!model.name || model.name->empty())
            continue;
        std::vector<std::string> families;
        if (model.details && model.details->families)
            families = *model.details->families;
        found.emplace_back(*model.name, std::nullopt, probe.server, probe.baseURL, model.size,
                           LocalModelCapabilityInference::capabilities(*model.name, families));
    }
    return found;
}

std::vector<DiscoveredLocalModel> modelsFromList(const OpenAIListResponse& list, const LocalModelScout::Probe& probe)
{
    std::vector<DiscoveredLocalModel> found;
    for (const auto& entry : list.data.value_or(std::vector<OpenAIListResponse::Entry>{})) {
        if (!entry.id || entry.id->empty())
            continue;
        found.emplace_back(*entry.id, std::nullopt, probe.server, probe.baseURL, std::nullopt,
                           LocalModelCapabilityInference::capabilities(*entry.id));
    }
    return found;
}

bool isSuffixSeparator(char32_t character)
{
    return character == U'-' || character == U'.' || character == U'_';
}

// Digits and word characters as regular expressions know them (\d and \w).
bool isDigit(char32_t character)
{
    return u_charType(static_cast<UChar32>(character)) == U_DECIMAL_DIGIT_NUMBER;
}

bool isWordCharacter(char32_t character)
{
    static const icu::UnicodeSet kWordCharacters = [] {
        UErrorCode status = U_ZERO_ERROR;
        icu::UnicodeSet set(icu::UnicodeString(u"[\\p{Alphabetic}\\p{M}\\p{Nd}\\p{Pc}\\u200c\\u200d]"), status);
        if (U_FAILURE(status))
            throw std::logic_error("the word character set does not compile");
        set.freeze();
        return set;
    }();
    return kWordCharacters.contains(static_cast<UChar32>(character));
}

// The byte length of the key once its format and quantisation suffixes are cut off one at a time,
// each time the longest that ends what is left: a separator ("-", "." or "_") followed by "gguf",
// "ggml", "mlx", "fp16", "bf16", "f16", by digits and "bit", or by "q", a digit and word
// characters. Read from the end in one pass, so that a name of many suffixes (a server may list
// any name) costs no more than its length.
std::size_t withoutFormatSuffixes(std::string_view key)
{
    std::u32string characters;
    std::vector<std::size_t> offsets; // of each character's first byte, and the key's end
    for (std::size_t index = 0; index < key.size();) {
        offsets.push_back(index);
        characters.push_back(icusupport::nextCodePoint(key, index));
    }
    offsets.push_back(key.size());

    std::size_t end = characters.size();
    // The start of the run of word characters that ends the rest, once it has been searched for a
    // quantisation suffix. Once a suffix is cut within the run, none can end what is left of it:
    // it would have been the longer one before.
    constexpr std::size_t notSearched = std::u32string::npos;
    std::size_t searchedRunStart = notSearched;
    while (true) {
        const std::u32string_view rest(characters.data(), end);
        std::optional<std::size_t> start;
        const auto consider = [&](std::size_t separator) {
            if (!start || separator < *start)
                start = separator;
        };
        const auto separatorBefore = [&](std::size_t index) { return index > 0 && isSuffixSeparator(rest[index - 1]); };

        for (const std::u32string_view name : {U"gguf", U"ggml", U"mlx", U"fp16", U"bf16", U"f16"}) {
            if (rest.ends_with(name) && separatorBefore(end - name.size()))
                consider(end - name.size() - 1);
        }
        if (rest.ends_with(U"bit")) {
            std::size_t digits = end - 3;
            while (digits > 0 && isDigit(rest[digits - 1]))
                --digits;
            if (digits < end - 3 && separatorBefore(digits))
                consider(digits - 1);
        }
        if (searchedRunStart == notSearched) {
            std::size_t run = end;
            while (run > 0 && isWordCharacter(rest[run - 1]))
                --run;
            // The separator is the one before the run, or an underscore within it.
            for (std::size_t separator = run > 0 ? run - 1 : 0; separator + 2 < end; ++separator) {
                if (isSuffixSeparator(rest[separator]) && rest[separator + 1] == U'q' && isDigit(rest[separator + 2])) {
                    consider(separator);
                    break;
                }
            }
            searchedRunStart = run;
        }

        if (!start)
            return offsets[end];
        if (*start < searchedRunStart)
            searchedRunStart = notSearched;
        end = *start;
    }
}

} // namespace

const std::vector<LocalModelScout::Probe>& LocalModelScout::defaultProbes()
{
    static const std::vector<Probe> kProbes{
        {Kind::ollama, "http://127.0.0.1:11434/api/tags", "http://127.0.0.1:11434/v1", Probe::Shape::ollamaTags},
        {Kind::lmStudio, "http://127.0.0.1:1234/v1/models", "http://127.0.0.1:1234/v1", Probe::Shape::openAIList},
        {Kind::mlxServer, "http://127.0.0.1:8080/v1/models", "http://127.0.0.1:8080/v1", Probe::Shape::openAIList},
    };
    return kProbes;
}

LocalModelScout::LocalModelScout(std::shared_ptr<const HTTPFetching> fetcher, std::vector<Probe> probes,
                                 CatalogContact contact)
    : fetcher_(std::move(fetcher)), probes_(std::move(probes)), contact_(std::move(contact))
{
}

std::vector<DiscoveredLocalModel> LocalModelScout::discover(std::stop_token stopToken) const
{
    const int width = std::max<int>(static_cast<int>(probes_.size()), 1);
    const auto perProbe = concurrentMap(probes_, width, [&](const Probe& probe) { return models(probe, stopToken); });

    std::vector<DiscoveredLocalModel> merged;
    std::set<std::string> seenKeys;
    for (const auto& models : perProbe) {
        for (const auto& model : models) {
            if (seenKeys.insert(normalizedNFC(duplicateKey(model.id))).second)
                merged.push_back(model);
        }
    }
    return merged;
}

std::vector<DiscoveredLocalModel> LocalModelScout::models(const Probe& probe, std::stop_token stopToken) const
{
    HTTPRequest request(probe.endpoint);
    request.timeout = probeTimeout;
    request.setHeader("User-Agent", contact_.userAgent());
    std::string body;
    try {
        body = fetcher_->data(request, std::move(stopToken));
    } catch (const HTTPTransportError&) {
        return {}; // no server there, or it did not answer in time
    } catch (const AcademicClientError&) {
        return {};
    } catch (const CancellationError&) {
        return {};
    }
    try {
        const nlohmann::json reply = parseJSON(body);
        const JSONReader reader(reply);
        if (probe.shape == Probe::Shape::ollamaTags)
            return modelsFromTags(OllamaTagsResponse::fromJSON(reader), probe);
        return modelsFromList(OpenAIListResponse::fromJSON(reader), probe);
    } catch (const JSONReadError&) {
        return {}; // a server that speaks another format
    }
}

std::string LocalModelScout::duplicateKey(std::string_view id)
{
    if (const auto slash = id.rfind('/'); slash != std::string_view::npos)
        id.remove_prefix(slash + 1);
    std::string key = lowercased(id);
    key.resize(withoutFormatSuffixes(key));
    return key;
}

} // namespace quillbrae
