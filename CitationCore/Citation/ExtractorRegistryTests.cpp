/*
 * Tests the registry with scripted extractors that claim chosen categories and types, count their
 * runs and return or throw on cue. The tests cover choosing the first claimant, the lack of any
 * fallback after a failure, type reading through conformance, and turning every kind of thrown
 * value into an ExtractionError kind. They also cover cancellation before and during a run and the
 * identity and contents of the standard registry. Most failure checks go through failureOf, which
 * reduces a call to the kind it threw.
 */
#include "Citation/ExtractorRegistry.h"

#include "Citation/ExtractionError.h"
#include "Citation/HTMLMetadataExtractor.h"
#include "Citation/ImageMetadataExtractor.h"
#include "Citation/OfficeDocumentExtractor.h"
#include "Citation/PDFTextExtractor.h"
#include "Citation/PlainTextExtractor.h"
#include "Platform/Cancellation.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <stdexcept>

namespace quillbrae {
namespace {

// An extractor for the tests: claims the given categories and types, counts its runs and does what
// it is told.
class ScriptedExtractor final : public MetadataExtractor {
public:
    using Behaviour = std::function<ExtractedMetadata(const std::filesystem::path&, std::stop_token)>;

    // Types default to none, so reads() is false for any type when this extractor is chosen.
    ScriptedExtractor(std::set<DocumentCategory> categories, Behaviour behaviour, std::vector<UniformType> types = {})
        : categories_(std::move(categories)), behaviour_(std::move(behaviour)), types_(std::move(types))
    {
    }

    std::set<DocumentCategory> supportedCategories() const override { return categories_; }
    std::vector<UniformType> readableTypes() const override { return types_; }

    // extract is const in the interface, so the run counter is a mutable atomic.
    ExtractedMetadata extract(const std::filesystem::path& from, std::stop_token stopToken) const override
    {
        // Counted before the behaviour runs, so a behaviour that throws still counts as one run.
        ++runs_;
        return behaviour_(from, stopToken);
    }

    int runs() const { return runs_; }

private:
    std::set<DocumentCategory> categories_;
    Behaviour behaviour_;
    std::vector<UniformType> types_;
    mutable std::atomic<int> runs_{0};
};

ExtractedMetadata metadataWithTitle(std::string title)
{
    // Equality tests rebuild this value and compare it with what the registry returns, so it must
    // be deterministic.
    return {.evidence = {ExtractionEvidence{CitationField::title, std::move(title), EvidenceSource::plainText,
                                            "heading", 0.5}},
            .fullText = "body"};
}

// Nullopt means extract returned normally. An exception other than ExtractionError is not caught
// here and fails the test. The path is never opened by scripted behaviours unless a case does so
// on purpose.
std::optional<ExtractionError::Kind> failureOf(const ExtractorRegistry& registry, DocumentCategory category)
{
    try {
        registry.extract("/nonexistent/document", category, {});
    } catch (const ExtractionError& error) {
        return error.kind();
    }
    return std::nullopt;
}

TEST(ExtractorRegistry, WithoutExtractorsEveryCategoryIsUnsupported)
{
    // An empty list makes chosenExtractor null for every category.
    const ExtractorRegistry registry{{}};
    for (const auto category : allCases<DocumentCategory>())
        EXPECT_EQ(failureOf(registry, category), ExtractionError::Kind::unsupported) << rawValue(category);
}

TEST(ExtractorRegistry, ACategoryNoExtractorClaimsIsUnsupportedWithoutRunningAnyExtractor)
{
    const auto pdf = std::make_shared<ScriptedExtractor>(std::set{DocumentCategory::pdf},
                                                         [](const auto&, auto) { return metadataWithTitle("PDF"); });
    const ExtractorRegistry registry{{pdf}};

    EXPECT_EQ(failureOf(registry, DocumentCategory::image), ExtractionError::Kind::unsupported);
    // Zero runs shows the unsupported answer comes from the scan itself, not from running the PDF
    // extractor.
    EXPECT_EQ(pdf->runs(), 0);
}

TEST(ExtractorRegistry, ReturnsTheChosenExtractorsMetadataUnchanged)
{
    const auto text = std::make_shared<ScriptedExtractor>(std::set{DocumentCategory::text},
                                                          [](const auto&, auto) { return metadataWithTitle("Plain"); });
    const auto web = std::make_shared<ScriptedExtractor>(std::set{DocumentCategory::web},
                                                         [](const auto&, auto) { return metadataWithTitle("Page"); });
    const ExtractorRegistry registry{{text, web}};

    // The text extractor comes first in the list but does not claim web, so the web extractor
    // answers.
    EXPECT_EQ(registry.extract("/docs/page.html", DocumentCategory::web, {}), metadataWithTitle("Page"));
    EXPECT_EQ(text->runs(), 0);
    EXPECT_EQ(web->runs(), 1);
}

TEST(ExtractorRegistry, PassesTheFileToTheExtractor)
{
    std::filesystem::path seen;
    const auto text =
        std::make_shared<ScriptedExtractor>(std::set{DocumentCategory::text}, [&seen](const auto& from, auto) {
            seen = from;
            return ExtractedMetadata{};
        });
    // The behaviour returns empty metadata; only the forwarded path is checked.
    ExtractorRegistry{{text}}.extract("/docs/notes.md", DocumentCategory::text, {});
    EXPECT_EQ(seen, "/docs/notes.md");
}

TEST(ExtractorRegistry, TheFirstClaimingExtractorDecidesAndAFailureHasNoFallback)
{
    const auto first = std::make_shared<ScriptedExtractor>(
        std::set{DocumentCategory::text},
        [](const auto&, auto) -> ExtractedMetadata { throw ExtractionError{ExtractionError::Kind::empty}; });
    const auto second = std::make_shared<ScriptedExtractor>(
        std::set{DocumentCategory::text}, [](const auto&, auto) { return metadataWithTitle("Second"); });
    const ExtractorRegistry registry{{first, second}};

    // The first claimant throws empty. The registry rethrows it unchanged, and the second
    // claimant, which would succeed, never runs.
    EXPECT_EQ(failureOf(registry, DocumentCategory::text), ExtractionError::Kind::empty);
    EXPECT_EQ(first->runs(), 1);
    EXPECT_EQ(second->runs(), 0);
}

UniformType type(std::string_view identifier)
{
    // value() throws on an unknown identifier, which fails the test instead of reading an empty
    // optional.
    return UniformType::fromIdentifier(identifier).value();
}

TEST(ExtractorRegistry, ReadsTheTypesTheExtractorChosenForTheCategoryReads)
{
    const auto nothing = [](const auto&, auto) { return ExtractedMetadata{}; };
    const auto plain = std::make_shared<ScriptedExtractor>(std::set{DocumentCategory::text}, nothing,
                                                           std::vector{type("public.plain-text")});
    const auto anyText = std::make_shared<ScriptedExtractor>(std::set{DocumentCategory::text}, nothing,
                                                             std::vector{UniformType::text()});
    // Both extractors claim text, so only the first one's plain-text type matters for the text
    // category.
    const ExtractorRegistry registry{{plain, anyText}};

    struct Case {
        std::string_view identifier;
        DocumentCategory category;
        bool reads;
    };
    // Markdown conforms to plain text and reads. JSON conforms to text but not to plain text, so
    // the first claimant rejects it. No extractor claims pdf.
    const Case cases[] = {
        {"public.plain-text", DocumentCategory::text, true},
        // Descendants count.
        {"net.daringfireball.markdown", DocumentCategory::text, true},
        // The first claimant is chosen, though a later one would read it.
        {"public.json", DocumentCategory::text, false},
        {"com.adobe.pdf", DocumentCategory::pdf, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(registry.reads(type(c.identifier), c.category), c.reads) << c.identifier;
}

struct FailureCase {
    const char* name;
    std::function<void(const std::filesystem::path&)> fail;
    ExtractionError::Kind expected;
};

// The first four cases show that every ExtractionError kind passes through. The last three show
// that a standard exception, a filesystem_error from file_size on a missing path, and a thrown int
// all become unreadable.
const FailureCase kFailureCases[] = {
    {"unreadable kept", [](const auto&) { throw ExtractionError{ExtractionError::Kind::unreadable}; },
     ExtractionError::Kind::unreadable},
    {"empty kept", [](const auto&) { throw ExtractionError{ExtractionError::Kind::empty}; },
     ExtractionError::Kind::empty},
    {"unsupported kept", [](const auto&) { throw ExtractionError{ExtractionError::Kind::unsupported}; },
     ExtractionError::Kind::unsupported},
    {"locked kept", [](const auto&) { throw ExtractionError{ExtractionError::Kind::locked}; },
     ExtractionError::Kind::locked},
    {"a library's error", [](const auto&) { throw std::runtime_error{"reader failed"}; },
     ExtractionError::Kind::unreadable},
    {"a file system error of a missing file",
     [](const auto& from) { static_cast<void>(std::filesystem::file_size(from)); }, ExtractionError::Kind::unreadable},
    {"something that is no exception class", [](const auto&) { throw 42; }, ExtractionError::Kind::unreadable},
};

TEST(ExtractorRegistry, ReportsEveryFailureAsAnExtractionError)
{
    for (const auto& c : kFailureCases) {
        const auto failing =
            std::make_shared<ScriptedExtractor>(std::set{DocumentCategory::richDocument}, [&c](const auto& from, auto) {
                c.fail(from);
                return ExtractedMetadata{};
            });
        EXPECT_EQ(failureOf(ExtractorRegistry{{failing}}, DocumentCategory::richDocument), c.expected) << c.name;
    }
}

TEST(ExtractorRegistry, CancellationPassesUntouched)
{
    std::stop_source stop;
    // The behaviour requests a stop and then checks it, so the CancellationError comes from inside
    // the extractor. The registry's earlier check saw no stop, so this shows the catch blocks let
    // it through.
    const auto cancelling = std::make_shared<ScriptedExtractor>(std::set{DocumentCategory::pdf},
                                                                [&stop](const auto&, std::stop_token token) {
                                                                    stop.request_stop();
                                                                    throwIfCancelled(token);
                                                                    return ExtractedMetadata{};
                                                                });
    EXPECT_THROW(ExtractorRegistry{{cancelling}}.extract("/docs/a.pdf", DocumentCategory::pdf, stop.get_token()),
                 CancellationError);
}

TEST(ExtractorRegistry, AStoppedCallRunsNoExtractor)
{
    const auto pdf = std::make_shared<ScriptedExtractor>(std::set{DocumentCategory::pdf},
                                                         [](const auto&, auto) { return ExtractedMetadata{}; });
    std::stop_source stop;
    // The stop is requested before the call, so the registry's own check throws and the
    // extractor's counter stays at zero.
    stop.request_stop();
    EXPECT_THROW(ExtractorRegistry{{pdf}}.extract("/docs/a.pdf", DocumentCategory::pdf, stop.get_token()),
                 CancellationError);
    EXPECT_EQ(pdf->runs(), 0);
}

TEST(ExtractorRegistry, TheStandardRegistryIsOneSharedInstance)
{
    // standard() holds a function-local static, so every call returns the same object.
    EXPECT_EQ(&ExtractorRegistry::standard(), &ExtractorRegistry::standard());
}

TEST(ExtractorRegistry, TheStandardRegistryListsEveryExtractorInOrder)
{
    const auto& extractors = ExtractorRegistry::standard().extractors();
    // ASSERT ends the test before indexing if the count is wrong.
    ASSERT_EQ(extractors.size(), 5u);
    EXPECT_TRUE(dynamic_cast<const PlainTextExtractor*>(extractors[0].get()));
    EXPECT_TRUE(dynamic_cast<const HTMLMetadataExtractor*>(extractors[1].get()));
    EXPECT_TRUE(dynamic_cast<const PDFTextExtractor*>(extractors[2].get()));
    EXPECT_TRUE(dynamic_cast<const ImageMetadataExtractor*>(extractors[3].get()));
    EXPECT_TRUE(dynamic_cast<const OfficeDocumentExtractor*>(extractors[4].get()));
}

} // namespace
} // namespace quillbrae
