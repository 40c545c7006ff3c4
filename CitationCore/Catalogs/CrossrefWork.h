#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quillbrae {

class JSONReader;

// One work of a Crossref REST reply, with the keys exactly as Crossref names them. Every field is
// optional; a present value of the wrong JSON type fails the read.
struct CrossrefWork {
    struct Contributor {
        std::optional<std::string> given;
        std::optional<std::string> family;
        std::optional<std::string> name; // an organisation or other contributor without name parts

        static Contributor fromJSON(const JSONReader& reader);
    };

    // Year, month, day lists; a null element reads as absent.
    struct DateParts {
        std::vector<std::vector<std::optional<std::int64_t>>> dateParts;

        static DateParts fromJSON(const JSONReader& reader);
    };

    std::optional<std::string> DOI;
    std::optional<std::vector<std::string>> title;
    std::optional<std::vector<Contributor>> author;
    std::optional<DateParts> issued;
    std::optional<DateParts> published;
    std::optional<std::vector<std::string>> containerTitle;
    std::optional<std::string> publisher;
    std::optional<std::string> type;
    std::optional<std::vector<std::string>> ISBN;
    std::optional<std::string> abstract;
    std::optional<std::string> url;

    static CrossrefWork fromJSON(const JSONReader& reader);
};

} // namespace quillbrae
