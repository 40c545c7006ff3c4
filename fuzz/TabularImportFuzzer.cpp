// Datasets a user imports: CSV, or a JSON array of flat objects, under the limits every caller
// passes. The first byte picks the format. A JSON table that imports is also profiled as the
// analysis service profiles it.
#include "Analysis/LocalDatasetAnalysisError.h"
#include "Analysis/LocalDatasetAnalyzer.h"
#include "FuzzInput.h"
#include "Tabular/TabularDatasetError.h"
#include "Tabular/TabularImportError.h"
#include "Tabular/TabularImporter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace quillbrae;
    const auto selected = fuzz::selectReader(fuzz::inputText(data, size));
    if (!selected)
        return 0;
    const TabularImportLimits limits{25'000'000, 100'000, 1'000};
    try {
        if (selected->selector % 2 == 0) {
            TabularImporter::parseCSV(selected->rest, limits, {});
        } else {
            TabularImporter::parseJSON(selected->rest, limits, {});
            LocalDatasetAnalyzer::profile(selected->rest, "fuzz", [](double) {}, {});
        }
    } catch (const TabularImportError&) {
    } catch (const TabularDatasetError&) {
    } catch (const LocalDatasetAnalysisError&) {
    }
    return 0;
}
