#pragma once

#include "Platform/RawValues.h"

#include <QString>

#include <array>
#include <exception>
#include <string_view>

namespace quillbrae {

// The study workflow's own refusals, each with the sentence the user is shown.
class StudyWorkflowError final : public std::exception {
public:
    enum class Kind {
        extractionRequired, // discovery before every accepted document has study text; carries its message
        noEvidenceSelected,
        hostedProviderUnavailable, // the Evidence Digest never asks a hosted model
    };

    // The refusal of a discovery, whose sentence names the documents that lack study text.
    static StudyWorkflowError extractionRequired(QString message);
    explicit StudyWorkflowError(Kind kind);

    Kind kind() const noexcept { return kind_; }
    // "Select at least one page of evidence before synthesizing.", "Evidence Digest stays offline.
    // Model Synthesis is a separate, evidence-cited workflow configured below.", or for
    // extractionRequired its own message.
    QString message() const;
    const char* what() const noexcept override;

    friend bool operator==(const StudyWorkflowError&, const StudyWorkflowError&) = default;

private:
    StudyWorkflowError(Kind kind, QString message);

    Kind kind_;
    QString message_;
};

template <>
struct RawValues<StudyWorkflowError::Kind> {
    static constexpr std::array<std::string_view, 3> names{"extractionRequired", "noEvidenceSelected",
                                                           "hostedProviderUnavailable"};
};

} // namespace quillbrae
