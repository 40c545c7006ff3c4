// The XML parts of Word (.docx) and OpenDocument (.odt) files. The first byte picks the format;
// the rest is the body part, then after a NUL byte the metadata part (core properties or meta.xml).
#include "Citation/OfficeDocumentError.h"
#include "Citation/OfficeDocumentReader.h"
#include "Citation/OpenDocumentReader.h"
#include "Citation/OpenXMLDocumentReader.h"
#include "FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace quillbrae;
    const auto selected = fuzz::selectReader(fuzz::inputText(data, size));
    if (!selected)
        return 0;
    const fuzz::InputParts parts = fuzz::splitAtFirstNul(selected->rest);
    try {
        if (selected->selector % 2 == 0)
            OpenXMLDocumentReader::read(parts.first, parts.second);
        else
            OpenDocumentReader::read(parts.first, parts.second, OfficeDocumentReader::maximumPartBytes);
    } catch (const OfficeDocumentError&) {
    }
    return 0;
}
