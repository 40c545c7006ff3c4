#pragma once

#include "Charts/VisualizationScene.h"
#include "Charts/VisualizationSceneMark.h"
#include "Studio/VisualizationExportProgress.h"
#include "Studio/VisualizationExportRequest.h"

#include <QByteArray>
#include <QColor>

#include <stop_token>
#include <string_view>

class QPainter;

namespace quillbrae {

// The second stage of an export: the bytes of the file. SVG is the rendered text itself, HTML the
// page around it; PNG and PDF are drawn afresh from the scene with QPainter, never from the SVG.
// Runs on whatever thread calls it; every drawing object is local to one call.
class ProductionVisualizationExportEncoder {
public:
    // Reports 0.05 and then what the format's encoder reports, up to 1. Throws what that encoder
    // throws and CancellationError.
    QByteArray encode(std::string_view svg, const VisualizationExportRequest& request,
                      const VisualizationExportProgress& progress, const std::stop_token& stopToken) const;

    // The chart as a PNG of width × scale by height × scale pixels, or as a one-page PDF of width by
    // height points; the scene's canvas is stretched over the whole of it, each axis on its own.
    // Throws VisualizationExportError::Kind::renderingFailed for more than 4,000,000 pixels (points
    // for PDF), a transparent PDF, or a drawing or encoding call that fails; the scene builder's
    // errors unchanged; and CancellationError, tested every 16 marks.
    QByteArray drawExport(const VisualizationExportRequest& request, const VisualizationExportProgress& progress,
                          const std::stop_token& stopToken) const;

    // The self-contained HTML page. Throws CancellationError only.
    QByteArray htmlPage(std::string_view svg, const VisualizationExportRequest& request,
                        const VisualizationExportProgress& progress, const std::stop_token& stopToken) const;

    // Paints the scene's marks in order, the scene's canvas stretched over width × height of the
    // painter's units, each axis on its own. Tests for cancellation and reports every 16 marks.
    static void drawScene(const VisualizationScene& scene, QPainter& painter, double width, double height,
                          const VisualizationExportProgress& progress, const std::stop_token& stopToken);
    // The marks from `first` up to `last` alone, as drawScene paints them, for a drawing made in
    // layers; reports and tests for cancellation before the first of them and every 16th of the
    // scene.
    static void drawMarks(const VisualizationScene& scene, std::size_t first, std::size_t last, QPainter& painter,
                          double width, double height, const VisualizationExportProgress& progress,
                          const std::stop_token& stopToken);

    // Paints one mark in the painter's coordinates, with the style applied first. The label of a
    // rectangle or circle is not painted.
    static void drawMark(const VisualizationSceneMark& mark, QPainter& painter);

    // Sets the painter's opacity, pen width and dash from the style, and its pen and brush colours
    // from the style's stroke and fill where the style has them: a colour the style lacks stays as
    // the previous mark left it.
    static void applyStyle(const VisualizationSceneStyle& style, QPainter& painter);

    // "#rrggbb" as an opaque colour: the first character is dropped, whatever it is, and the rest
    // read as one hexadecimal number whose low three bytes are red, green and blue. Black when
    // there is no rest or it is not hexadecimal.
    static QColor color(std::string_view hex);
};

} // namespace quillbrae
