#pragma once

#include "Synthesis/DocumentTextArtifact.h"

#include <cstdint>
#include <filesystem>
#include <stop_token>
#include <string>
#include <string_view>

namespace quillbrae {

class RegularFile;

// Turns one PDF into a DocumentTextArtifact: the text layer of each page within the limits, the
// text recognised in the page's image where its text layer is blank, the fingerprints of the file
// and of this extractor, and one section and one evidence span for each page that has text.
// Holds only its configuration; every call opens the file afresh and keeps nothing.
class PDFStudyArtifactExtractor {
public:
    // Bounds of the work; a negative value counts as 0.
    class Limits {
    public:
        Limits(std::int64_t maximumPages, std::int64_t maximumCharactersPerPage);

        // At most this many pages are read, from the first.
        std::int64_t maximumPages() const { return maximumPages_; }
        // Each page text, from the text layer or from recognition, is cut to this many
        // user-perceived characters.
        std::int64_t maximumCharactersPerPage() const { return maximumCharactersPerPage_; }

        friend bool operator==(const Limits&, const Limits&) = default;

    private:
        std::int64_t maximumPages_;
        std::int64_t maximumCharactersPerPage_;
    };

    // The extractor fingerprint is the SHA-256 of this prefix followed by the extraction version.
    static constexpr std::string_view extractorHashPrefix = "pdf-study:";
    // Section titles and evidence labels: this, then the page number in decimal.
    static constexpr std::string_view pageTitlePrefix = "Page ";

    PDFStudyArtifactExtractor(std::string extractionVersion, Limits limits);

    const std::string& extractionVersion() const { return extractionVersion_; }
    const Limits& limits() const { return limits_; }

    // Throws ExtractionError(unreadable) when the file is no regular file, does not open as a PDF
    // or is locked; SHA256Error when hashing the file fails; CancellationError when stopped
    // (checked before every page). A failed recognition only leaves its page empty. The text and
    // the source hash come from one open descriptor, so they describe the same file even when the
    // path is replaced meanwhile.
    DocumentTextArtifact extract(const std::filesystem::path& from, std::stop_token stopToken) const;
    // The same over a file the caller holds open: for a caller that opened it where it must lie and
    // hashed it first, so that what is parsed is the very file it checked.
    DocumentTextArtifact extract(const RegularFile& file, std::stop_token stopToken) const;

private:
    std::string extractionVersion_;
    Limits limits_;
};

} // namespace quillbrae
