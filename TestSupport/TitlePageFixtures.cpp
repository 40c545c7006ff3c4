/*
 * Reads the ground truth for the generated title pages from truth.json and turns each JSON record
 * into a fixture, with the page's file resolved against the same folder.
 */
#include "TitlePageFixtures.h"

#include <nlohmann/json.hpp>

#include <fstream>

namespace quillbrae::testing {

std::vector<TitlePageFixture> titlePageFixtures()
{
    // The folder is fixed at compile time by the QUILLBRAE_TITLE_PAGES macro.
    const std::filesystem::path folder = QUILLBRAE_TITLE_PAGES;
    std::ifstream truth(folder / "truth.json");
    // No truth file gives an empty set rather than an error, so tests can skip.
    if (!truth)
        return {};
    std::vector<TitlePageFixture> fixtures;
    for (const nlohmann::json& record : nlohmann::json::parse(truth)) {
        // at() throws on a missing key, so a record lacking a field fails the whole read.
        TitlePageFixture fixture{.file = folder / record.at("file").get<std::string>(),
                                 .kind = record.at("kind").get<std::string>(),
                                 .title = record.at("title").get<std::string>(),
                                 .authors = {},
                                 .year = std::nullopt,
                                 .creationYear = record.at("creationYear").get<std::int64_t>()};
        for (const nlohmann::json& author : record.at("authors")) {
            std::optional<std::string> given;
            // An author record without "given" becomes a family name only.
            if (author.contains("given"))
                given = author.at("given").get<std::string>();
            fixture.authors.emplace_back(author.at("family").get<std::string>(), std::move(given));
        }
        // The "year" key must be present but may be null, which leaves the year empty.
        if (!record.at("year").is_null())
            fixture.year = record.at("year").get<std::int64_t>();
        fixtures.push_back(std::move(fixture));
    }
    return fixtures;
}

} // namespace quillbrae::testing
