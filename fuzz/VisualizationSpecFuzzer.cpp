// Stored chart specifications, read and validated against a small table's columns.
#include "FuzzInput.h"
#include "Visualization/VisualizationSpec.h"
#include "Visualization/VisualizationSpecError.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace quillbrae;
    const auto chart = fuzz::readStoredRecord<VisualizationSpec>(fuzz::inputText(data, size));
    if (!chart)
        return 0;
    try {
        chart->validate(std::set<std::string>{"year", "count", "venue"});
    } catch (const VisualizationSpecError&) {
    }
    return 0;
}
