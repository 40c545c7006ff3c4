#pragma once

#include <QString>

#include <optional>

namespace quillbrae {

class DocumentEntity;
struct ExtractedMetadata;

// One document's extraction result, carried from the worker that read the file to the main
// thread that writes it into the document. Never stored.
struct ExtractedFields {
    // A document keeps this many characters of its text when no title was found.
    static constexpr std::size_t sampleTextLength = 4000;

    std::optional<QString> title;
    std::optional<QString> author;
    std::optional<QString> year;
    std::optional<QString> doi;
    std::optional<QString> arxiv;
    std::optional<QString> pmid;
    std::optional<QString> isbn;
    std::optional<QString> publisher;
    std::optional<QString> sampleText;
    // "extracted" or "failed".
    QString state;

    // Every value absent: the file was not read, or reading it failed.
    static ExtractedFields failed();

    // The best evidence of each field; the sample text only when no title was found.
    explicit ExtractedFields(const ExtractedMetadata& metadata);

    // Writes every value into the document, an absent one clearing its field; a failed extraction
    // also marks the document for review. Main thread.
    void apply(DocumentEntity& document) const;

private:
    ExtractedFields() = default;
};

} // namespace quillbrae
