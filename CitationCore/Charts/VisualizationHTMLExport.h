#pragma once

#include "Charts/VisualizationRendererPayload.h"

#include <functional>
#include <stop_token>
#include <string>
#include <string_view>

namespace quillbrae::VisualizationHTMLExport {

// Told the fraction of the page that is built, from 0 to 1; never moves backwards.
using ProgressHandler = std::function<void(double)>;

// One self-contained, script-free page: the specification's title as the page title and heading,
// its accessible summary, the chart as inline SVG (inserted byte for byte, ill-formed UTF-8 read as
// U+FFFD), the payload's rows as a table of every row and column, and the provenance line. Its
// content security policy forbids every script and every external resource, so the page loads
// nothing. Inserted texts are escaped for HTML; cells read as their text, an integral double with
// ".0", a boolean as "Yes" or "No" and a null as "Missing".
//
// Tests for cancellation and reports progress every 32 rows (`progress` may be empty); throws
// CancellationError and nothing else, apart from std::bad_alloc.
std::string htmlPage(std::string_view svg, const VisualizationRendererPayload& payload, std::string_view provenance,
                     const ProgressHandler& progress, const std::stop_token& stopToken);

} // namespace quillbrae::VisualizationHTMLExport
