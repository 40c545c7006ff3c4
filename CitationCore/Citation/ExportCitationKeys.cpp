#include "Citation/ExportCitationKeys.h"

#include <cstddef>
#include <unordered_map>
#include <unordered_set>

namespace quillbrae {
namespace {

constexpr std::string_view kEmptyKeyReplacement = "untitled";

// 1 -> "a", 26 -> "z", 27 -> "aa": bijective base 26, so every suffix is distinct.
std::string letterSuffix(std::size_t number)
{
    std::string reversed;
    while (number > 0) {
        --number;
        reversed.push_back(static_cast<char>('a' + number % 26));
        number /= 26;
    }
    return {reversed.rbegin(), reversed.rend()};
}

std::string nonEmpty(const std::string& key)
{
    return key.empty() ? std::string(kEmptyKeyReplacement) : key;
}

} // namespace

std::vector<std::string> exportCitationKeys(const std::vector<std::string>& keys)
{
    std::unordered_set<std::string> heldByACitation;
    heldByACitation.reserve(keys.size());
    for (const auto& key : keys)
        heldByACitation.insert(nonEmpty(key));

    std::unordered_set<std::string> written;
    written.reserve(keys.size());
    // The suffix number each key's search goes on from. A candidate once taken stays taken, so
    // the first free one is never below where the last search for the same key stopped; starting
    // there keeps many copies of one key (thousands of "untitled") from trying every suffix again.
    std::unordered_map<std::string, std::size_t> nextNumber;
    std::vector<std::string> result;
    result.reserve(keys.size());
    for (const auto& key : keys) {
        std::string base = nonEmpty(key);
        std::size_t& number = nextNumber[base];
        std::string candidate = number == 0 ? base : base + letterSuffix(number);
        while (written.contains(candidate) || (number > 0 && heldByACitation.contains(candidate)))
            candidate = base + letterSuffix(++number);
        written.insert(candidate);
        result.push_back(std::move(candidate));
    }
    return result;
}

} // namespace quillbrae
