#pragma once

#include "Platform/ImageProperties.h"

#include <filesystem>

namespace quillbrae {

// Reads the properties of an image's primary image through exiv2 (in the document libraries'
// module, which has it report nothing on the console).
namespace ImagePropertyReader {

// A property counts only when it holds a non-empty text; a number, or an IPTC field repeated into a
// list, counts as absent (keywords excepted: they are a list by nature). Sources, first present wins:
// - title: IPTC object name, else TIFF document name;
// - author: IPTC by-line, else TIFF artist;
// - year: the first four characters of the first present of EXIF original date, TIFF date and IPTC
//   creation date, when they are four digits (a later date is not tried when they are not);
// - keywords: the IPTC keywords;
// - description: IPTC caption, else TIFF image description.
// A file exiv2 cannot read or finds malformed, or that holds no properties, gives no properties.
// Throws LibraryModuleError when the module cannot be loaded.
ImageProperties read(const std::filesystem::path& path);

} // namespace ImagePropertyReader

} // namespace quillbrae
