#pragma once

#include "Citation/OnDeviceLanguageModel.h"

#include "Platform/Cancellation.h"

#include <nlohmann/json.hpp>

#include <exception>
#include <string>
#include <vector>

namespace quillbrae {

// Test model: answers with the reply it was given (or throws the error it was given) and records
// every request, so tests see the exact instructions, prompt and schema a provider sends.
class ScriptedLanguageModel final : public OnDeviceLanguageModel {
public:
    struct Request {
        std::string instructions;
        std::string prompt;
        GenerationSchema schema;
    };

    explicit ScriptedLanguageModel(nlohmann::json reply) : reply_(std::move(reply)) { }
    explicit ScriptedLanguageModel(std::exception_ptr error) : error_(std::move(error)) { }

    nlohmann::json respond(const std::string& instructions, const std::string& prompt, const GenerationSchema& schema,
                           std::stop_token stopToken) const override
    {
        requests.push_back({instructions, prompt, schema});
        throwIfCancelled(stopToken);
        if (error_)
            std::rethrow_exception(error_);
        return reply_;
    }

    mutable std::vector<Request> requests;

private:
    nlohmann::json reply_;
    std::exception_ptr error_;
};

} // namespace quillbrae
