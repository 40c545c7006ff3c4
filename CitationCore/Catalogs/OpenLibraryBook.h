#pragma once

#include <optional>
#include <string>
#include <vector>

namespace quillbrae {

class JSONReader;

// One book record of Open Library's books API ("jscmd=data"), keys exactly as the API names them.
struct OpenLibraryBook {
    // An author or publisher entry; its name is required.
    struct Named {
        std::string name;

        static Named fromJSON(const JSONReader& reader);
    };

    struct Identifiers {
        std::optional<std::vector<std::string>> isbn_13;
        std::optional<std::vector<std::string>> isbn_10;

        static Identifiers fromJSON(const JSONReader& reader);
    };

    std::optional<std::string> title;
    std::optional<std::vector<Named>> authors;
    std::optional<std::string> publishDate;
    std::optional<std::vector<Named>> publishers;
    std::optional<Identifiers> identifiers;

    static OpenLibraryBook fromJSON(const JSONReader& reader);
};

} // namespace quillbrae
