#include "TextImage.h"

#include <leptonica/allheaders.h>

#include <memory>
#include <stdexcept>

namespace quillbrae::testing {
namespace {

struct FontDestroyer {
    void operator()(L_BMF* font) const { bmfDestroy(&font); }
};

} // namespace

PixPointer drawTextImage(const std::vector<std::string>& lines, int width, int height)
{
    // Leptonica reports its errors on standard error unless told otherwise.
    setMsgSeverity(L_SEVERITY_NONE);
    const std::unique_ptr<L_BMF, FontDestroyer> font{bmfCreate(nullptr, 14)};
    // Drawn at half size and doubled, so the letters are large enough to read at 200 dpi.
    const PixPointer half{pixCreate(width / 2, height / 2, 1)};
    if (!font || !half)
        throw std::runtime_error("leptonica cannot draw the text image");
    // y is each line's baseline, with room between lines so that no two touch.
    int y = 100;
    for (const std::string& line : lines) {
        pixSetTextline(half.get(), font.get(), line.c_str(), 1, 50, y, nullptr, nullptr);
        y += 90;
    }
    PixPointer full{pixExpandBinaryReplicate(half.get(), 2, 2)};
    if (!full)
        throw std::runtime_error("leptonica cannot draw the text image");
    return full;
}

} // namespace quillbrae::testing
