/*
 * Serves PDF documents through poppler-cpp behind the module's PDFLibraryDocument interface.
 * openPDF loads the file through the descriptor's /proc link, and PopplerDocument answers with
 * plain values: UTF-8 strings, a map of metadata, word boxes with font data, or a grey leptonica
 * image. Each page call creates its own poppler page for the index and drops it on return. When
 * poppler cannot create that page, the call gives an empty result (empty text, no layout or a null
 * image) rather than an error.
 */
#include "DocumentLibraries/DocumentLibraryModule.h"

#include <leptonica/allheaders.h>
#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-image.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>

#include <cmath>
#include <cstring>
#include <ctime>

namespace quillbrae {
namespace {

std::string utf8(const poppler::ustring& text)
{
    // The bytes go into the string by pointer and size, so embedded zero bytes are kept rather
    // than ending the text.
    const poppler::byte_array bytes = text.to_utf8();
    return std::string{bytes.data(), bytes.size()};
}

// Copies poppler's 8-bit grey rows into a leptonica image (which keeps its bytes in big-endian
// 32-bit words).
PixPointer pixFromGreyImage(const poppler::image& image, double dotsPerInch)
{
    Pix* const pix = pixCreate(image.width(), image.height(), 8);
    if (!pix)
        return nullptr;
    // Leptonica pads each row to whole 32-bit words, so its stride can exceed the width: a row 10
    // pixels wide takes 3 words, or 12 bytes. Rows are therefore copied one at a time, each with
    // its own stride on either side, and only width bytes of each are copied.
    const auto wordsPerLine = static_cast<std::size_t>(pixGetWpl(pix));
    l_uint32* target = pixGetData(pix);
    const char* source = image.const_data();
    for (int row = 0; row < image.height(); ++row) {
        std::memcpy(target + static_cast<std::size_t>(row) * wordsPerLine,
                    source + static_cast<std::size_t>(row) * static_cast<std::size_t>(image.bytes_per_row()),
                    static_cast<std::size_t>(image.width()));
    }
    // The copy leaves the bytes in memory order. On a little-endian host this swap puts them where
    // leptonica reads them within each word; on a big-endian host it does nothing.
    pixEndianByteSwap(pix);
    // Leptonica keeps whole dots per inch, so for example 299.6 is stored as 300.
    const auto resolution = static_cast<l_int32>(std::lround(dotsPerInch));
    pixSetResolution(pix, resolution, resolution);
    return PixPointer{pix};
}

class PopplerDocument final : public PDFLibraryDocument {
public:
    explicit PopplerDocument(std::unique_ptr<poppler::document> document) : document_(std::move(document)) { }

    bool isLocked() const override { return document_->is_locked(); }

    int pageCount() const override { return document_->pages(); }

    std::map<std::string, std::string> attributes() const override
    {
        std::map<std::string, std::string> attributes;
        // Each info key is stored under a lowercase name, and an empty value is left out, so an
        // absent key adds no entry.
        for (const auto& [infoKey, key] :
             {std::pair{"Title", "title"}, {"Author", "author"}, {"Keywords", "keywords"}}) {
            std::string value = utf8(document_->info_key(infoKey));
            if (!value.empty())
                attributes.emplace(key, std::move(value));
        }
        // Poppler answers -1 for a missing or unreadable date.
        const std::time_t created = document_->info_date_t("CreationDate");
        std::tm local{};
        // localtime_r fills the caller's struct. tm_year counts from 1900, so 120 becomes the year
        // "2020".
        if (created != static_cast<std::time_t>(-1) && localtime_r(&created, &local) != nullptr)
            attributes.emplace("year", std::to_string(local.tm_year + 1900));
        return attributes;
    }

    std::string pageText(int pageIndex) const override
    {
        const std::unique_ptr<poppler::page> page{document_->create_page(pageIndex)};
        if (!page)
            return {};
        // Reading order, as pdftotext gives it by default. Poppler ends a page with a form feed,
        // which is no text of the page.
        std::string text = utf8(page->text(poppler::rectf{}, poppler::page::non_raw_non_physical_layout));
        if (text.ends_with('\f'))
            text.pop_back();
        return text;
    }

    std::optional<PDFPageLayout> pageLayout(int pageIndex) const override
    {
        const std::unique_ptr<poppler::page> page{document_->create_page(pageIndex)};
        if (!page)
            return std::nullopt;
        // The crop box is what a reader sees and what the words' positions are measured in.
        const poppler::rectf bounds = page->page_rect(poppler::crop_box);
        PDFPageLayout layout{.width = bounds.width(), .height = bounds.height(), .boxes = {}};
        // Without this flag the boxes would carry no font name or size.
        for (const poppler::text_box& word : page->text_list(poppler::page::text_list_include_font)) {
            const poppler::rectf box = word.bbox();
            std::string fontName = word.get_font_name();
            // Embedded subsets carry a prefix of six capitals and "+" that differs between subsets
            // of one font.
            if (fontName.size() > 7 && fontName[6] == '+')
                fontName.erase(0, 7);
            layout.boxes.push_back(PDFTextBox{.text = utf8(word.text()),
                                              .left = box.left(),
                                              .top = box.top(),
                                              .right = box.right(),
                                              .bottom = box.bottom(),
                                              .fontSize = word.get_font_size(),
                                              .fontName = std::move(fontName),
                                              .spaceAfter = word.has_space_after(),
                                              .upright = word.rotation() == 0});
        }
        return layout;
    }

    PixPointer renderPage(int pageIndex, double dotsPerInch, std::int64_t maximumPixels) const override
    {
        const std::unique_ptr<poppler::page> page{document_->create_page(pageIndex)};
        if (!page)
            return nullptr;

        const poppler::rectf bounds = page->page_rect(poppler::media_box);
        const double points = 72.0;
        // Page sizes are in points, 72 to the inch. An A4 media box of 595 × 842 points at 300 dpi
        // gives 2479 × 3508 pixels after truncation.
        const double width = std::trunc(bounds.width() * dotsPerInch / points);
        const double height = std::trunc(bounds.height() * dotsPerInch / points);
        // This rejects NaN or infinity from a broken box or resolution, and pages that would be
        // smaller than one pixel.
        if (!std::isfinite(width) || !std::isfinite(height) || width < 1 || height < 1)
            return nullptr;
        const double pixels = width * height;
        // Both sides are scaled by the same root, so the area falls to about the budget. With a
        // budget of 4,000,000, the 8,696,332-pixel A4 page scales by about 0.678, from 300 to
        // about 203 dpi. A budget of 0 brings dpi down to 0, which the check below turns into a
        // null result.
        if (pixels > static_cast<double>(maximumPixels))
            dotsPerInch *= std::sqrt(static_cast<double>(maximumPixels) / pixels);
        // Below one pixel per side there is nothing to recognise.
        if (std::trunc(bounds.width() * dotsPerInch / points) < 1
            || std::trunc(bounds.height() * dotsPerInch / points) < 1)
            return nullptr;

        poppler::page_renderer renderer;
        renderer.set_image_format(poppler::image::format_gray8);
        // Paper that nothing paints on comes out as white in the grey image.
        renderer.set_paper_color(0xFFFFFFFF);
        renderer.set_render_hint(poppler::page_renderer::antialiasing);
        renderer.set_render_hint(poppler::page_renderer::text_antialiasing);
        const poppler::image image = renderer.render_page(page.get(), dotsPerInch, dotsPerInch);
        // pixFromGreyImage copies one byte per pixel, so any other format is refused here.
        if (!image.is_valid() || image.format() != poppler::image::format_gray8)
            return nullptr;
        return pixFromGreyImage(image, dotsPerInch);
    }

private:
    std::unique_ptr<poppler::document> document_;
};

} // namespace

// load_from_file gives null when poppler cannot read the document. The caller keeps its own
// descriptor, because opening the link opens the file anew.
std::unique_ptr<PDFLibraryDocument> DocumentLibraryModule::openPDF(int descriptor) const
{
    // Poppler opens the very file that was checked, through this process's descriptor link, rather
    // than whatever the path may name by now.
    std::unique_ptr<poppler::document> document{
        poppler::document::load_from_file("/proc/self/fd/" + std::to_string(descriptor))};
    if (!document)
        return nullptr;
    return std::make_unique<PopplerDocument>(std::move(document));
}

} // namespace quillbrae
