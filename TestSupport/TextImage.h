#pragma once

#include "Platform/PixPointer.h"

#include <string>
#include <vector>

namespace quillbrae::testing {

// Black lines of text on white, one bit per pixel, in leptonica's built-in bitmap font drawn at
// twice its size so that text recognition reads it: the first baseline 200 pixels from the top,
// the next ones 180 pixels apart, each line starting 100 pixels from the left.
PixPointer drawTextImage(const std::vector<std::string>& lines, int width, int height);

} // namespace quillbrae::testing
