/*
 * Supplies the workbench's route and workspace colours, and maps each route to its translated
 * title, its symbol and its tint. The four tints are function-local statics, built on the first
 * call and then returned as copies. The two surface colours are read from the application palette
 * on every call. Each route switch covers all four routes and has a fallback after it for a value
 * outside the enum.
 */
#include "WorkbenchNavigation/WorkbenchPalette.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPalette>

namespace quillbrae {

namespace WorkbenchPalette {

QColor papers()
{
    // Built once, on the first call; later calls return a copy of this colour.
    static const QColor colour = QColor::fromRgbF(0.23F, 0.39F, 0.78F);
    return colour;
}

QColor data()
{
    static const QColor colour = QColor::fromRgbF(0.06F, 0.51F, 0.47F);
    return colour;
}

QColor media()
{
    static const QColor colour = QColor::fromRgbF(0.48F, 0.30F, 0.64F);
    return colour;
}

QColor inbox()
{
    static const QColor colour = QColor::fromRgbF(0.72F, 0.42F, 0.00F);
    return colour;
}

QColor controlBackground()
{
    // Read anew on each call, so a palette change made while the application runs is picked up.
    return QGuiApplication::palette().color(QPalette::Base);
}

QColor windowBackground()
{
    return QGuiApplication::palette().color(QPalette::Window);
}

} // namespace WorkbenchPalette

QString title(WorkbenchRoute route)
{
    switch (route) {
    case WorkbenchRoute::papers:
        // Translated in the "WorkbenchRoute" context, so translations must be filed under that
        // context name.
        return QCoreApplication::translate("WorkbenchRoute", "Papers");
    case WorkbenchRoute::data:
        return QCoreApplication::translate("WorkbenchRoute", "Data");
    case WorkbenchRoute::media:
        return QCoreApplication::translate("WorkbenchRoute", "Media");
    case WorkbenchRoute::inbox:
        // The inbox route is titled "Needs route", not "Inbox".
        return QCoreApplication::translate("WorkbenchRoute", "Needs route");
    }
    return {};
}

SystemSymbol systemImage(WorkbenchRoute route)
{
    switch (route) {
    case WorkbenchRoute::papers:
        return SystemSymbol::docText;
    case WorkbenchRoute::data:
        return SystemSymbol::tablecells;
    case WorkbenchRoute::media:
        return SystemSymbol::photoOnRectangle;
    case WorkbenchRoute::inbox:
        return SystemSymbol::questionmarkFolder;
    }
    return SystemSymbol::questionmarkFolder;
}

QColor tint(WorkbenchRoute route)
{
    switch (route) {
    case WorkbenchRoute::papers:
        return WorkbenchPalette::papers();
    case WorkbenchRoute::data:
        return WorkbenchPalette::data();
    case WorkbenchRoute::media:
        return WorkbenchPalette::media();
    case WorkbenchRoute::inbox:
        return WorkbenchPalette::inbox();
    }
    return {};
}

} // namespace quillbrae
