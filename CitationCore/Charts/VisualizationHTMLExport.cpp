/*
 * Builds the HTML export page in one string, in page order: head and security policy, title,
 * summary, the SVG, the column names, the rows and the provenance. Cancellation is checked and
 * progress reported at the same points: 0.1 before the rows, up to about 0.85 across them, 0.9
 * after them and 1.0 at the end, so progress never moves backwards.
 */
#include "Charts/VisualizationHTMLExport.h"

#include "Charts/MarkupEscaping.h"
#include "Charts/VisualizationCellText.h"
#include "Platform/Cancellation.h"
#include "Platform/TextDecoding.h"

#include <algorithm>

namespace quillbrae::VisualizationHTMLExport {

namespace {

// Cancellation and progress are checked once every 32 rows, not once per cell.
constexpr std::size_t kRowsBetweenReports = 32;

// HTML text keeps its apostrophes.
void appendEscaped(std::string& out, std::string_view text)
{
    // Apostrophes stay as they are in page text; other markup characters are escaped.
    appendEscapedMarkup(out, text, ApostropheEscaping::kept);
}

// An empty handler is allowed and is then skipped.
void report(const ProgressHandler& progress, double fraction)
{
    if (progress)
        progress(fraction);
}

// The rows go straight into the page, whose room for them is reserved once: a table can be large.
void appendBodyRows(std::string& body, const TabularDataset& dataset, const ProgressHandler& progress,
                    const std::stop_token& stopToken)
{
    const std::size_t rowCount = dataset.rowCount();
    // An empty table reserves nothing and goes straight to 0.9.
    if (rowCount == 0) {
        throwIfCancelled(stopToken);
        report(progress, 0.9);
        return;
    }
    // About 12 bytes per column for each row, and at least 32: 1000 rows of 5 columns reserve
    // 60000 bytes beyond what the page already holds.
    body.reserve(body.size() + rowCount * std::max<std::size_t>(12 * dataset.columns().size(), 32));
    throwIfCancelled(stopToken);
    report(progress, 0.1);
    for (std::size_t i = 0; i < rowCount; ++i) {
        // Row 0 is skipped because 0.1 was just reported.
        if (i > 0 && i % kRowsBetweenReports == 0) {
            throwIfCancelled(stopToken);
            // Because i < rowCount this stays below 0.85, under the 0.9 that follows; for 64 rows,
            // row 32 reports 0.475.
            report(progress, std::min(0.1 + 0.75 * static_cast<double>(i) / static_cast<double>(rowCount), 1.0));
        }
        body.append("<tr>");
        for (std::size_t column = 0; column < dataset.columns().size(); ++column) {
            body.append("<td>");
            // Each cell is read in place and then escaped, so cell text cannot add markup.
            appendEscaped(body, cellText(dataset.cells(column), i));
            body.append("</td>");
        }
        body.append("</tr>");
    }
    // A stop requested during the last rows is still seen before 0.9 is reported.
    throwIfCancelled(stopToken);
    report(progress, 0.9);
}

} // namespace

std::string htmlPage(std::string_view svg, const VisualizationRendererPayload& payload, std::string_view provenance,
                     const ProgressHandler& progress, const std::stop_token& stopToken)
{
    const VisualizationSpec& specification = payload.specification();
    // The policy allows only inline styles and data: images, so the page can run no script and
    // load nothing from outside.
    std::string page = "<!doctype html><html lang=\"en\"><head><meta charset=\"utf-8\">"
                       "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
                       "style-src 'unsafe-inline'; img-src data:\"><title>";
    appendEscaped(page, specification.title);
    page.append("</title></head><body><main><h1>");
    appendEscaped(page, specification.title);
    page.append("</h1><p>");
    appendEscaped(page, specification.accessibility.summary);
    page.append("</p>");
    // The SVG goes in unescaped, as markup; only ill-formed UTF-8 is replaced with U+FFFD.
    page.append(replacingInvalidUTF8(svg));
    page.append("<h2>Data table</h2><table><thead><tr>");
    for (const TabularColumn& column : payload.dataset().columns()) {
        page.append("<th scope=\"col\">");
        appendEscaped(page, column.name);
        page.append("</th>");
    }
    page.append("</tr></thead><tbody>");
    // Rows are appended straight into the page, after the header row and inside tbody.
    appendBodyRows(page, payload.dataset(), progress, stopToken);
    page.append("</tbody></table><h2>Provenance</h2><p>");
    appendEscaped(page, provenance);
    page.append("</p></main></body></html>");
    // A final check, so a stop that arrives while the provenance is appended still throws before
    // 1.0 is reported.
    throwIfCancelled(stopToken);
    report(progress, 1.0);
    return page;
}

} // namespace quillbrae::VisualizationHTMLExport
