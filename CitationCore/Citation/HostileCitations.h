#pragma once

// Citations whose values hold what breaks a careless BibTeX writer: every character LaTeX reads as
// markup, braces and backslashes, organisations and people, names in other scripts and empty
// fields. The export tests read their exports back with independent programs.

#include "Citation/Citation.h"

#include <optional>
#include <string>
#include <vector>

namespace quillbrae::testing {

struct HostileCitation {
    Citation citation;
    // The key the BibTeX export writes for it.
    std::string bibTeXKey;
    // The title a reader of the BibTeX export finds, where it differs from the citation's: a
    // character the source had escaped already reads as itself.
    std::optional<std::string> bibTeXTitle = std::nullopt;
};

inline std::vector<HostileCitation> hostileCitations()
{
    using Authors = std::vector<CitationAuthor>;
    return {
        {Citation("article", "Über die Möglichkeit einer Café-Crème", Authors{{"Müller", "Jürgen"}, {"Ñúñez", "José"}},
                  2019, "10.1000/über", "Zeitschrift für Ästhetik"),
         "muller2019"},
        {Citation("article", "On {Sets} and {{Nested}} Classes", Authors{{"Smith", "John"}}, 2020), "smith2020"},
        {Citation("misc", "A title that ends in a backslash \\", Authors{{"Back", "Slash"}}, 2001), "back2001"},
        {Citation("misc", "Braces \\{escaped\\} by hand", Authors{{"Hand"}}, 2002), "hand2002",
         "Braces {escaped} by hand"},
        {Citation("book", "Pride & Prejudice", Authors{{"Austen", "Jane"}}, 1813, std::nullopt, std::nullopt,
                  "Taylor & Francis", "978-0-00-000000-2"),
         "austen1813"},
        {Citation("misc", "100% Reproducible, 50% of the Time", Authors{{"Percent", "Per"}}, 2021), "percent2021"},
        {Citation("misc", "Item #1 on the List", Authors{{"Hash", "Tag"}}, 2022), "hash2022"},
        {Citation("misc", "Price $5 only", Authors{{"Dollar", "Sign"}}, 2023), "dollar2023"},
        {Citation("misc", "snake_case and x^2 and ~home", Authors{{"Under", "Score"}}, 2024), "under2024"},
        {Citation("misc", "Escaped by its source: Taylor \\& Francis", Authors{{"Source", "Escaped"}}, 2014),
         "source2014", "Escaped by its source: Taylor & Francis"},
        {Citation("article", "深層学習の基礎", Authors{{"山田", "太郎"}, {"李", "华"}}, 2018, std::nullopt, "情報処理"),
         "2018"},
        {Citation("article", "Теория вероятностей", Authors{{"Иванов", "Иван"}, {"Παπαδόπουλος", "Γιώργος"}}, 2010,
                  std::nullopt, "Вестник"),
         "2010"},
        {Citation("misc", "Logika", Authors{{"Łukasiewicz", "Jan"}}, 1929), "lukasiewicz1929"},
        {Citation("report", "Guidelines for Hand Hygiene",
                  Authors{{"Centers for Disease Control and Prevention"}, {"World Health Organization"}}, 2002),
         "centersfordiseasecontrolandprevention2002"},
        {Citation("misc", "Mixed Authors", Authors{{"Doe", "Jane"}, {"Acme & Sons"}, {"Roe", "J."}}, 2011), "doe2011"},
        {Citation("misc", "Empty Fields", Authors{{"Doe", "Jane"}}, 1999, "", "", "", ""), "doe1999"},
    };
}

} // namespace quillbrae::testing
