#include "Platform/PDFDocumentReader.h"

#include "Platform/Cancellation.h"
#include "Platform/RegularFile.h"
#include "Platform/RegularFileError.h"
#include "Platform/Text.h"
#include "Platform/TextDecoding.h"
#include "Platform/VisionTextRecognizer.h"

#include <leptonica/allheaders.h>
#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-image.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <string_view>

namespace quillbrae {
namespace {

// Poppler reports damaged files on standard error unless a handler takes its messages; nothing
// here needs them, as every failure is seen in what poppler returns.
void silencePoppler()
{
    static std::once_flag once;
    std::call_once(once, [] { poppler::set_debug_error_function([](const std::string&, void*) {}, nullptr); });
}

std::string utf8(const poppler::ustring& text)
{
    const poppler::byte_array bytes = text.to_utf8();
    return replacingInvalidUTF8(std::string_view{bytes.data(), bytes.size()});
}

int pagesToRead(int pageCount, std::size_t requested)
{
    return static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(std::max(pageCount, 0)), requested));
}

// Copies poppler's 8-bit grey rows into a leptonica image (which keeps its bytes in big-endian
// 32-bit words).
PixPointer pixFromGreyImage(const poppler::image& image, double dotsPerInch)
{
    PixPointer pix{pixCreate(image.width(), image.height(), 8)};
    if (!pix)
        return nullptr;
    const auto wordsPerLine = static_cast<std::size_t>(pixGetWpl(pix.get()));
    l_uint32* target = pixGetData(pix.get());
    const char* source = image.const_data();
    for (int row = 0; row < image.height(); ++row) {
        std::memcpy(target + static_cast<std::size_t>(row) * wordsPerLine,
                    source + static_cast<std::size_t>(row) * static_cast<std::size_t>(image.bytes_per_row()),
                    static_cast<std::size_t>(image.width()));
    }
    pixEndianByteSwap(pix.get());
    const auto resolution = static_cast<l_int32>(std::lround(dotsPerInch));
    pixSetResolution(pix.get(), resolution, resolution);
    return pix;
}

} // namespace

std::unique_ptr<PDFDocumentReader> PDFDocumentReader::open(const std::filesystem::path& file)
{
    try {
        return open(RegularFile::open(file));
    } catch (const RegularFileError&) {
        return nullptr;
    }
}

std::unique_ptr<PDFDocumentReader> PDFDocumentReader::open(const RegularFile& file)
{
    silencePoppler();
    silenceLeptonica();
    // Poppler opens the very file that was checked, through this process's descriptor link,
    // rather than whatever the path may name by now.
    std::unique_ptr<poppler::document> document{
        poppler::document::load_from_file("/proc/self/fd/" + std::to_string(file.descriptor()))};
    if (!document)
        return nullptr;
    return std::unique_ptr<PDFDocumentReader>(new PDFDocumentReader(std::move(document)));
}

PDFDocumentReader::PDFDocumentReader(std::unique_ptr<poppler::document> document) : document_(std::move(document))
{
}

PDFDocumentReader::~PDFDocumentReader() = default;

bool PDFDocumentReader::isLocked() const
{
    const std::lock_guard lock{mutex_};
    return document_->is_locked();
}

int PDFDocumentReader::pageCount() const
{
    const std::lock_guard lock{mutex_};
    // Poppler has no catalogue for a locked document to count from.
    return document_->is_locked() ? 0 : document_->pages();
}

std::map<std::string, std::string> PDFDocumentReader::attributes() const
{
    const std::lock_guard lock{mutex_};
    std::map<std::string, std::string> attributes;
    if (document_->is_locked())
        return attributes;
    for (const auto& [infoKey, key] : {std::pair{"Title", "title"}, {"Author", "author"}, {"Keywords", "keywords"}}) {
        std::string value = utf8(document_->info_key(infoKey));
        if (!value.empty())
            attributes.emplace(key, std::move(value));
    }
    // Poppler answers -1 for a missing or unreadable date.
    const std::time_t created = document_->info_date_t("CreationDate");
    std::tm local{};
    if (created != static_cast<std::time_t>(-1) && localtime_r(&created, &local) != nullptr)
        attributes.emplace("year", std::to_string(local.tm_year + 1900));
    return attributes;
}

std::string PDFDocumentReader::pageText(int pageIndex) const
{
    const std::unique_ptr<poppler::page> page{document_->create_page(pageIndex)};
    if (!page)
        return {};
    // Reading order, as pdftotext gives it by default. Poppler ends a page with a form feed, which
    // is no text of the page.
    std::string text = utf8(page->text(poppler::rectf{}, poppler::page::non_raw_non_physical_layout));
    if (text.ends_with('\f'))
        text.pop_back();
    return text;
}

std::string PDFDocumentReader::text(std::size_t firstPages) const
{
    const std::lock_guard lock{mutex_};
    std::string joined;
    if (document_->is_locked())
        return joined;
    const int count = pagesToRead(document_->pages(), firstPages);
    bool first = true;
    for (int index = 0; index < count; ++index) {
        const std::string page = pageText(index);
        if (page.empty())
            continue;
        if (!first)
            joined += '\n';
        joined += page;
        first = false;
    }
    return joined;
}

std::vector<PDFPageText> PDFDocumentReader::pageTexts(std::size_t maximumPages,
                                                      std::size_t maximumCharactersPerPage) const
{
    const std::lock_guard lock{mutex_};
    std::vector<PDFPageText> pages;
    if (document_->is_locked())
        return pages;
    const int count = pagesToRead(document_->pages(), maximumPages);
    for (int index = 0; index < count; ++index)
        pages.push_back(PDFPageText{index + 1, graphemePrefix(pageText(index), maximumCharactersPerPage)});
    return pages;
}

std::optional<PDFPageLayout> PDFDocumentReader::pageLayout(int pageIndex) const
{
    const std::lock_guard lock{mutex_};
    if (document_->is_locked() || pageIndex < 0 || pageIndex >= document_->pages())
        return std::nullopt;
    const std::unique_ptr<poppler::page> page{document_->create_page(pageIndex)};
    if (!page)
        return std::nullopt;
    // The crop box is what a reader sees and what the words' positions are measured in.
    const poppler::rectf bounds = page->page_rect(poppler::crop_box);
    PDFPageLayout layout{.width = bounds.width(), .height = bounds.height(), .boxes = {}};
    for (const poppler::text_box& word : page->text_list(poppler::page::text_list_include_font)) {
        const poppler::rectf box = word.bbox();
        std::string fontName = word.get_font_name();
        // Embedded subsets carry a prefix of six capitals and "+" that differs between subsets of
        // one font.
        if (fontName.size() > 7 && fontName[6] == '+')
            fontName.erase(0, 7);
        layout.boxes.push_back(PDFTextBox{.text = utf8(word.text()),
                                          .left = box.left(),
                                          .top = box.top(),
                                          .right = box.right(),
                                          .bottom = box.bottom(),
                                          .fontSize = word.get_font_size(),
                                          .fontName = replacingInvalidUTF8(fontName),
                                          .spaceAfter = word.has_space_after(),
                                          .upright = word.rotation() == 0});
    }
    return layout;
}

PixPointer PDFDocumentReader::renderPage(int pageIndex) const
{
    const std::lock_guard lock{mutex_};
    if (document_->is_locked() || pageIndex < 0 || pageIndex >= document_->pages())
        return nullptr;
    const std::unique_ptr<poppler::page> page{document_->create_page(pageIndex)};
    if (!page)
        return nullptr;

    const poppler::rectf bounds = page->page_rect(poppler::media_box);
    const double points = 72.0;
    const double width = std::trunc(bounds.width() * recognitionDotsPerInch / points);
    const double height = std::trunc(bounds.height() * recognitionDotsPerInch / points);
    if (!std::isfinite(width) || !std::isfinite(height) || width < 1 || height < 1)
        return nullptr;
    double dotsPerInch = recognitionDotsPerInch;
    const double pixels = width * height;
    if (pixels > static_cast<double>(maximumRenderedPixels))
        dotsPerInch *= std::sqrt(static_cast<double>(maximumRenderedPixels) / pixels);
    // Below one pixel per side there is nothing to recognise.
    if (std::trunc(bounds.width() * dotsPerInch / points) < 1 || std::trunc(bounds.height() * dotsPerInch / points) < 1)
        return nullptr;

    poppler::page_renderer renderer;
    renderer.set_image_format(poppler::image::format_gray8);
    renderer.set_paper_color(0xFFFFFFFF);
    renderer.set_render_hint(poppler::page_renderer::antialiasing);
    renderer.set_render_hint(poppler::page_renderer::text_antialiasing);
    const poppler::image image = renderer.render_page(page.get(), dotsPerInch, dotsPerInch);
    if (!image.is_valid() || image.format() != poppler::image::format_gray8)
        return nullptr;
    return pixFromGreyImage(image, dotsPerInch);
}

std::optional<std::string> PDFDocumentReader::recognizedPageText(int pageIndex, std::stop_token stopToken) const
{
    const PixPointer image = renderPage(pageIndex);
    if (!image)
        return std::nullopt;
    return VisionTextRecognizer::recognizedText(*image, {"en-US"}, std::move(stopToken));
}

std::string PDFDocumentReader::recognizedText(std::size_t firstPages, std::stop_token stopToken) const
{
    const int count = pagesToRead(pageCount(), firstPages);
    std::string joined;
    for (int index = 0; index < count; ++index) {
        throwIfCancelled(stopToken);
        const std::optional<std::string> page = recognizedPageText(index, stopToken);
        if (!page || page->empty())
            continue;
        if (!joined.empty())
            joined += '\n';
        joined += *page;
    }
    return joined;
}

} // namespace quillbrae
