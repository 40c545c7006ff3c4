#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quillbrae {

class JSONReader;

// Ollama's list of installed models ("api/tags"), with the keys as Ollama names them. Every key is
// optional; a present value of the wrong JSON type fails the read.
struct OllamaTagsResponse {
    struct Details {
        std::optional<std::vector<std::string>> families;

        static Details fromJSON(const JSONReader& reader);
    };

    struct Model {
        std::optional<std::string> name;
        std::optional<std::int64_t> size;
        std::optional<Details> details;

        static Model fromJSON(const JSONReader& reader);
    };

    std::optional<std::vector<Model>> models;

    static OllamaTagsResponse fromJSON(const JSONReader& reader);
};

} // namespace quillbrae
