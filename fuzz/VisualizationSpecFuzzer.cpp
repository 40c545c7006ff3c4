// Stored chart specifications, read and then drawn from a small table as the app draws them: the
// pipeline validates the chart against the table's columns, then filters, aggregates, sorts and
// limits the rows.
#include "FuzzInput.h"
#include "Tabular/TabularDatasetError.h"
#include "Visualization/VisualizationDataPipeline.h"
#include "Visualization/VisualizationPipelineError.h"
#include "Visualization/VisualizationSpec.h"
#include "Visualization/VisualizationSpecError.h"

namespace {

using namespace quillbrae;

// Its canonical hash is the one the seeds carry, so that they reach the rows.
const TabularDataset& table()
{
    using Value = TabularValue;
    static const TabularDataset dataset{
        {{"year", TabularType::integer},
         {"count", TabularType::double_},
         {"venue", TabularType::string},
         {"accepted", TabularType::boolean}},
        {{Value::integer(2019), Value::double_(3.5), Value::string("Nature"), Value::boolean(true)},
         {Value::integer(2021), Value::double_(-1.25), Value::null(), Value::boolean(false)},
         {Value::integer(2021), Value::null(), Value::string("Cell"), Value::null()},
         {Value::null(), Value::double_(0.5), Value::string("Nature"), Value::boolean(true)}},
        {}};
    return dataset;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto chart = fuzz::readStoredRecord<VisualizationSpec>(fuzz::inputText(data, size));
    if (!chart)
        return 0;
    try {
        VisualizationDataPipeline{}.project(table(), *chart, {});
    } catch (const VisualizationSpecError&) {
    } catch (const VisualizationPipelineError&) {
    } catch (const TabularDatasetError&) {
    }
    return 0;
}
