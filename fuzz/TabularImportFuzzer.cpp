// Datasets a user imports: CSV, or a JSON array of flat objects, under the limits every caller
// passes. The first byte picks the format. JSON is also analysed as the analysis service analyses
// the records of a request: profiled whole, or, when it holds a NUL byte, its two parts compared.
#include "Analysis/LocalDatasetAnalysisError.h"
#include "Analysis/LocalDatasetAnalyzer.h"
#include "Analysis/TalvikContractError.h"
#include "FuzzInput.h"
#include "Tabular/TabularDatasetError.h"
#include "Tabular/TabularImportError.h"
#include "Tabular/TabularImporter.h"

namespace {

using namespace quillbrae;

void analyse(std::string_view records)
{
    const auto ignoreProgress = [](double) {};
    const fuzz::InputParts parts = fuzz::splitAtFirstNul(records);
    try {
        if (parts.second)
            LocalDatasetAnalyzer::compare(parts.first, *parts.second, "left", "right", ignoreProgress, {});
        else
            LocalDatasetAnalyzer::profile(records, "fuzz", ignoreProgress, {});
    } catch (const LocalDatasetAnalysisError&) {
    } catch (const TalvikContractError&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto selected = fuzz::selectReader(fuzz::inputText(data, size));
    if (!selected)
        return 0;
    try {
        if (selected->selector % 2 == 0)
            TabularImporter::parseCSV(selected->rest, kStandardTabularImportLimits, {});
        else
            TabularImporter::parseJSON(selected->rest, kStandardTabularImportLimits, {});
    } catch (const TabularImportError&) {
    } catch (const TabularDatasetError&) {
    }
    if (selected->selector % 2 == 1)
        analyse(selected->rest);
    return 0;
}
