/*
 * Tests the office extractor through a registry that holds only it. The tests cover what it
 * reports for RTF, .docx and .odt files, what it reads from files pandoc writes, and that files it
 * cannot read fail as unreadable without printing to standard error. Archives are built with
 * libzip from members held in memory. The reader is also called directly to check which
 * OfficeDocumentError kind lies behind each failure.
 */
#include "Citation/OfficeDocumentExtractor.h"

#include "Citation/ExtractionError.h"
#include "Citation/ExtractorRegistry.h"
#include "Citation/OfficeDocumentError.h"
#include "Citation/OfficeDocumentReader.h"
#include "EvidencePrinting.h"
#include "ExternalProgram.h"
#include "StandardErrorCapture.h"
#include "TemporaryDirectory.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace quillbrae {
namespace {

using testing::TemporaryDirectory;
using Member = std::pair<std::string, std::string>;

// A ZIP archive of the members, deflated, written with libzip.
void writeZip(const std::filesystem::path& path, const std::vector<Member>& members)
{
    int error = 0;
    // ZIP_TRUNCATE replaces any file already at the path.
    zip* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (archive == nullptr)
        throw std::runtime_error("zip_open failed");
    for (const auto& [name, bytes] : members) {
        // With 0 as the last argument, libzip does not free the buffer. The members' strings must
        // therefore outlive zip_close, which is when the data is read.
        zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
        const zip_int64_t index =
            source == nullptr ? -1 : zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8);
        // Each member is deflated at level 1.
        if (index < 0 || zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 1) != 0) {
            zip_source_free(source);
            zip_discard(archive);
            throw std::runtime_error("zip_file_add failed");
        }
    }
    // When zip_close fails the archive stays open, so it is discarded to release it.
    if (zip_close(archive) != 0) {
        zip_discard(archive);
        throw std::runtime_error("zip_close failed");
    }
}

const std::string kWordNamespace = R"(xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main")";

std::string wordDocument(std::string_view paragraphs)
{
    return "<w:document " + kWordNamespace + "><w:body>" + std::string{paragraphs} + "</w:body></w:document>";
}

// Core properties declared with the cp and dc namespaces that the title and creator elements use.
std::string coreProperties(std::string_view properties)
{
    return R"(<cp:coreProperties xmlns:cp="http://schemas.openxmlformats.org/package/2006/metadata/core-properties" )"
           R"(xmlns:dc="http://purl.org/dc/elements/1.1/">)"
        + std::string{properties} + "</cp:coreProperties>";
}

// The metadata of one extraction, or the kind of its failure.
struct Outcome {
    // extractThroughRegistry sets exactly one of the two.
    std::optional<ExtractedMetadata> metadata;
    std::optional<ExtractionError::Kind> failure;
};

// Only ExtractionError is caught, so any other exception escapes and fails the test.
Outcome extractThroughRegistry(const std::filesystem::path& path)
{
    const ExtractorRegistry registry{{std::make_shared<OfficeDocumentExtractor>()}};
    try {
        // An empty stop token is passed, so the extraction cannot be stopped.
        return {registry.extract(path, DocumentCategory::richDocument, {}), std::nullopt};
    } catch (const ExtractionError& error) {
        return {std::nullopt, error.kind()};
    }
}

// Reads the file with the reader alone to see the reader's own error kind, which the registry
// reports only as unreadable.
std::optional<OfficeDocumentError::Kind> readerFailure(const std::filesystem::path& path)
{
    try {
        OfficeDocumentReader::read(path, {});
    } catch (const OfficeDocumentError& error) {
        return error.kind();
    }
    return std::nullopt;
}

// Mirrors the extractor's attribute claims: the attribute name, with 0.8 for a title and 0.7 for
// an author.
ExtractionEvidence attributeClaim(CitationField field, std::string value)
{
    const bool isTitle = field == CitationField::title;
    return {field, std::move(value), EvidenceSource::documentAttribute, isTitle ? "title" : "author",
            isTitle ? 0.8 : 0.7};
}

// An identifier found in the text carries no attribute name and full confidence.
ExtractionEvidence doiClaim(std::string doi)
{
    return {CitationField::doi, std::move(doi), EvidenceSource::identifierParse, std::nullopt, 1.0};
}

struct ExtractionCase {
    std::string_view name;
    std::string_view fileName;
    std::string bytes;
    std::optional<ExtractedMetadata> expected;
    std::optional<ExtractionError::Kind> failure;
};

TEST(OfficeDocumentExtractor, ReportsAttributesIdentifiersAndText)
{
    const std::string wordBody = wordDocument("<w:p><w:r><w:t>See doi:10.1000/xyz123.</w:t></w:r></w:p>");
    const ExtractionCase cases[] = {
        {"RTF with everything", "full.rtf",
         R"({\rtf1\ansi{\info{\title On Sets}{\author Ada Lovelace}}See doi:10.1000/xyz123.\par})",
         ExtractedMetadata{{attributeClaim(CitationField::title, "On Sets"),
                            attributeClaim(CitationField::author, "Ada Lovelace"), doiClaim("10.1000/xyz123")},
                           "See doi:10.1000/xyz123.\n"},
         std::nullopt},
        {"RTF with a title and no body text", "title.rtf", R"({\rtf1{\info{\title On Sets}}})",
         ExtractedMetadata{{attributeClaim(CitationField::title, "On Sets")}, std::nullopt}, std::nullopt},
        {"RTF with an empty title and no body text", "empty-title.rtf", R"({\rtf1{\info{\title}}})",
         ExtractedMetadata{}, std::nullopt},
        {"RTF with only an author", "author.rtf", R"({\rtf1{\info{\author Ada Lovelace}}})", std::nullopt,
         ExtractionError::Kind::empty},
        {"RTF with blank text", "blank.rtf", "{\\rtf1 \\par \\tab \\~}", std::nullopt, ExtractionError::Kind::empty},
        {"RTF nested 100,000 groups deep", "deep.rtf",
         "{\\rtf1 " + std::string(100'000, '{') + "deep" + std::string(100'000, '}') + "}",
         ExtractedMetadata{{}, "deep"}, std::nullopt},
        {"RTF with a negative unicode value", "negative.rtf", R"({\rtf1{\info{\title \u-4064?}}\u-10179?\u-8704?})",
         ExtractedMetadata{{attributeClaim(CitationField::title, "\uF020")}, "\U0001F600"}, std::nullopt},
        {"Word with core properties", "hand.docx", "",
         ExtractedMetadata{{attributeClaim(CitationField::title, "On Sets"),
                            attributeClaim(CitationField::author, "Ada Lovelace"), doiClaim("10.1000/xyz123")},
                           "See doi:10.1000/xyz123.\n"},
         std::nullopt},
        {"Word with an empty title and no text", "empty-title.docx", "", ExtractedMetadata{}, std::nullopt},
        {"Word without properties or text", "bare.docx", "", std::nullopt, ExtractionError::Kind::empty},
    };

    // The .docx cases have no bytes in the table: their archives are written here, and the loop
    // does not overwrite them.
    TemporaryDirectory folder;
    writeZip(
        folder / "hand.docx",
        {{"word/document.xml", wordBody},
         {"docProps/core.xml", coreProperties("<dc:title>On Sets</dc:title><dc:creator>Ada Lovelace</dc:creator>")}});
    writeZip(folder / "empty-title.docx",
             {{"word/document.xml", wordDocument("")}, {"docProps/core.xml", coreProperties("<dc:title/>")}});
    // A single space is blank text and there are no core properties, so this case fails as empty.
    writeZip(folder / "bare.docx", {{"word/document.xml", wordDocument("<w:p><w:r><w:t> </w:t></w:r></w:p>")}});

    for (const auto& c : cases) {
        const std::filesystem::path path = folder / c.fileName;
        if (!c.bytes.empty())
            testing::writeFile(path, c.bytes);
        const Outcome outcome = extractThroughRegistry(path);
        // Metadata and failure are compared separately, so a case that expects one must see the
        // other empty.
        EXPECT_EQ(outcome.metadata, c.expected) << c.name;
        EXPECT_EQ(outcome.failure, c.failure) << c.name;
    }
}

// Documents written by another program, pandoc, with its own idea of where title and author go.
TEST(OfficeDocumentExtractor, ReadsTitleAndAuthorOfDocumentsPandocWrites)
{
    // ASSERT stops the test when pandoc is missing instead of letting it pass.
    ASSERT_TRUE(testing::findProgram("pandoc")) << "pandoc is not installed (scripts/install-deps installs it)";
    TemporaryDirectory folder;
    // The title goes in the file, which pandoc reads as UTF-8, not on its command line, which it
    // decodes in the locale of the environment and so garbles under the C locale.
    testing::writeFile(folder / "body.md",
                       "---\ntitle: Folding in Café Society\nauthor: Ada Lovelace\n---\n"
                       "Proteins fold quickly, as arXiv:2101.00001 shows.\n");
    // Each format is written from the same Markdown. It must give the title first, then the
    // author, and an arXiv identifier among later evidence.
    for (const std::string format : {"docx", "odt"}) {
        const std::filesystem::path path = folder / ("paper." + format);
        ASSERT_EQ(testing::runProgram({"pandoc", "-s", (folder / "body.md").string(), "-o", path.string()}), 0);
        const Outcome outcome = extractThroughRegistry(path);
        ASSERT_TRUE(outcome.metadata) << format;
        const std::vector<ExtractionEvidence>& evidence = outcome.metadata->evidence;
        ASSERT_GE(evidence.size(), 3u) << format;
        EXPECT_EQ(evidence[0], attributeClaim(CitationField::title, "Folding in Café Society")) << format;
        EXPECT_EQ(evidence[1], attributeClaim(CitationField::author, "Ada Lovelace")) << format;
        EXPECT_EQ(outcome.metadata->best(CitationField::arxiv), "2101.00001") << format;
        ASSERT_TRUE(outcome.metadata->fullText) << format;
        EXPECT_NE(outcome.metadata->fullText->find("Proteins fold quickly"), std::string::npos) << format;
    }
}

// Ten entities, each after l0 holding ten references to the one before, so &l9; would expand to
// 10^9 copies of "lol". The document type declaration wraps the Word document, and the test
// expects damaged.
std::string billionLaughs()
{
    std::string declarations = R"(<!ENTITY l0 "lol">)";
    for (int level = 1; level <= 9; ++level) {
        declarations += "<!ENTITY l" + std::to_string(level) + " \"";
        for (int copy = 0; copy < 10; ++copy)
            declarations += "&l" + std::to_string(level - 1) + ";";
        declarations += "\">";
    }
    return "<?xml version=\"1.0\"?><!DOCTYPE w:document [" + declarations + "]>"
        + wordDocument("<w:p><w:r><w:t>&l9;</w:t></w:r></w:p>");
}

struct FailureCase {
    std::string_view name;
    std::string_view fileName;
    std::optional<OfficeDocumentError::Kind> readerFailure;
};

TEST(OfficeDocumentExtractor, RefusesWhatItCannotReadQuietly)
{
    TemporaryDirectory folder;
    // Neither the RTF nor the ZIP signature starts this file, so it is unsupportedFormat.
    testing::writeFile(folder / "word97.doc",
                       std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(504, '\0'));
    testing::writeFile(folder / "empty.rtf", "");
    // Starts with the ZIP signature, so it reaches the archive reader, and the test expects
    // damaged.
    testing::writeFile(folder / "truncated.docx", "PK\x03\x04 not really an archive");
    writeZip(folder / "plain.zip", {{"readme.txt", "hello"}});
    // A valid archive whose mimetype names another OpenDocument type is unsupportedFormat. One
    // with the text type but no content part is damaged.
    writeZip(folder / "sheet.odt",
             {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"}, {"content.xml", "<x/>"}});
    writeZip(folder / "no-content.odt", {{"mimetype", "application/vnd.oasis.opendocument.text"}});
    // Inflates to one byte more than is read from any part, from about 64 KiB in the archive.
    writeZip(folder / "bomb.docx",
             {{"word/document.xml", std::string(OfficeDocumentReader::maximumPartBytes + 1, ' ')}});
    writeZip(folder / "laughs.docx", {{"word/document.xml", billionLaughs()}});
    // The external entity sits in the optional core-properties part, and the case still expects
    // damaged.
    writeZip(folder / "laughs-in-properties.docx",
             {{"word/document.xml", wordDocument("")},
              {"docProps/core.xml",
               "<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><x>&e;</x>"}});
    writeZip(folder / "broken.odt",
             {{"mimetype", "application/vnd.oasis.opendocument.text"}, {"content.xml", "<office:document-content>"}});
    // A folder and a symbolic link are checked only through the registry, because their cases name
    // no reader kind.
    std::filesystem::create_directory(folder / "package.rtfd");
    std::filesystem::create_symlink(folder / "bomb.docx", folder / "link.docx");

    const FailureCase cases[] = {
        {"Word 97", "word97.doc", OfficeDocumentError::Kind::unsupportedFormat},
        {"an empty file", "empty.rtf", OfficeDocumentError::Kind::unsupportedFormat},
        {"a ZIP of something else", "plain.zip", OfficeDocumentError::Kind::unsupportedFormat},
        {"an OpenDocument spreadsheet", "sheet.odt", OfficeDocumentError::Kind::unsupportedFormat},
        {"a truncated archive", "truncated.docx", OfficeDocumentError::Kind::damaged},
        {"an OpenDocument without content", "no-content.odt", OfficeDocumentError::Kind::damaged},
        {"a ZIP bomb", "bomb.docx", OfficeDocumentError::Kind::tooLarge},
        {"billion laughs", "laughs.docx", OfficeDocumentError::Kind::damaged},
        {"an external entity", "laughs-in-properties.docx", OfficeDocumentError::Kind::damaged},
        {"malformed markup", "broken.odt", OfficeDocumentError::Kind::damaged},
        {"a package folder", "package.rtfd", std::nullopt},
        {"a symbolic link", "link.docx", std::nullopt},
        {"a missing file", "missing.docx", std::nullopt},
    };
    for (const auto& c : cases) {
        // Captures standard error around the extraction, because nothing may be printed for any of
        // these files.
        testing::StandardErrorCapture standardError;
        const Outcome outcome = extractThroughRegistry(folder / c.fileName);
        // The reader is called a second time only when a case names a kind.
        if (c.readerFailure) {
            EXPECT_EQ(readerFailure(folder / c.fileName), c.readerFailure) << c.name;
        }
        EXPECT_EQ(standardError.finish(), "") << c.name;
        // Whatever the reader's kind, every case must reach the registry's caller as unreadable.
        EXPECT_EQ(outcome.failure, ExtractionError::Kind::unreadable) << c.name;
    }
}

} // namespace
} // namespace quillbrae
