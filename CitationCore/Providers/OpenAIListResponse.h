#pragma once

#include <optional>
#include <string>
#include <vector>

namespace quillbrae {

class JSONReader;

// An OpenAI-style model list ("/v1/models"), as LM Studio and MLX servers answer it. Every key is
// optional; a present value of the wrong JSON type fails the read.
struct OpenAIListResponse {
    struct Entry {
        std::optional<std::string> id;

        static Entry fromJSON(const JSONReader& reader);
    };

    std::optional<std::vector<Entry>> data;

    static OpenAIListResponse fromJSON(const JSONReader& reader);
};

} // namespace quillbrae
