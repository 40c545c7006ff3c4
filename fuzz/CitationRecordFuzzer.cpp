// Citations and the extraction records around them, as stored and as written beside consolidated
// files. The first byte picks the record.
#include "Citation/Citation.h"
#include "Citation/DocumentDescriptor.h"
#include "Citation/ExtractedCitation.h"
#include "Citation/ExtractedMetadata.h"
#include "Citation/InventorySnapshot.h"
#include "FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace quillbrae;
    const auto selected = fuzz::selectReader(fuzz::inputText(data, size));
    if (!selected)
        return 0;
    switch (selected->selector % 5) {
    case 0:
        fuzz::readStoredRecord<Citation>(selected->rest);
        break;
    case 1:
        fuzz::readStoredRecord<ExtractedCitation>(selected->rest);
        break;
    case 2:
        fuzz::readStoredRecord<ExtractedMetadata>(selected->rest);
        break;
    case 3:
        fuzz::readStoredRecord<DocumentDescriptor>(selected->rest);
        break;
    case 4:
        fuzz::readStoredRecord<InventorySnapshot>(selected->rest);
        break;
    }
    return 0;
}
