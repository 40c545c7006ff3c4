// Office and rich-text files as the scan opens them: the format told from the first bytes, the
// ZIP archive of a .docx or .odt file with its members, and the claims made from what they hold.
#include "Citation/ExtractionError.h"
#include "Citation/OfficeDocumentError.h"
#include "Citation/OfficeDocumentExtractor.h"
#include "FuzzInput.h"
#include "Platform/RegularFileError.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace quillbrae;
    const auto path = fuzz::writeInputFile(fuzz::inputText(data, size), "input.document");
    try {
        OfficeDocumentExtractor{}.extract(path, {});
    } catch (const ExtractionError&) {
    } catch (const OfficeDocumentError&) {
    } catch (const RegularFileError&) {
    }
    return 0;
}
