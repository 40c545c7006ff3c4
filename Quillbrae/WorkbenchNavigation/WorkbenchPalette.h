#pragma once

#include "Foundation/SystemSymbol.h"

#include "Workbench/WorkbenchRoute.h"

#include <QColor>
#include <QString>

namespace quillbrae {

// The shared colours of the routes and workspaces. The four tints are fixed sRGB colours, made once;
// the two surface colours are the application palette's own, read at each call so that they follow
// the desktop's appearance.
namespace WorkbenchPalette {

// The papers route and workspace.
QColor papers();
// The data route and the Data & Visualize workspace.
QColor data();
// The media route and the Files & Media workspace.
QColor media();
// The inbox route, and the attention colour of every capture warning.
QColor inbox();
// The background of controls and lists.
QColor controlBackground();
// The background of windows.
QColor windowBackground();

} // namespace WorkbenchPalette

// How every view shows a route: "Papers", "Data", "Media" or "Needs route", written as is.
QString title(WorkbenchRoute route);
// The route's symbol: a document, a table, a photo or a folder with a question mark.
SystemSymbol systemImage(WorkbenchRoute route);
// The route's palette colour.
QColor tint(WorkbenchRoute route);

} // namespace quillbrae
