/*
 * Maps each welcome-sheet answer to its stored raw value, its translated title, description and
 * optional note, and to whether it turns online lookups on. Each switch lists onDevice only to
 * break out, so onDevice's value is the return after the switch, and a value outside the enum
 * lands there too. The Texts struct is the translation context for all four text functions.
 */
#include "MainWindow/WelcomePrivacyChoice.h"

#include <QCoreApplication>

namespace quillbrae {
namespace {

// Q_DECLARE_TR_FUNCTIONS gives this empty struct a static tr() under the WelcomePrivacyChoice
// context, because free functions have no QObject to translate through.
struct Texts {
    Q_DECLARE_TR_FUNCTIONS(WelcomePrivacyChoice)
};

} // namespace

QString rawValue(WelcomePrivacyChoice choice)
{
    switch (choice) {
    case WelcomePrivacyChoice::catalogs:
        return QStringLiteral("catalogs");
    case WelcomePrivacyChoice::modelFallback:
        return QStringLiteral("modelFallback");
    case WelcomePrivacyChoice::onDevice:
        break;
    }
    return QStringLiteral("onDevice");
}

QString title(WelcomePrivacyChoice choice)
{
    switch (choice) {
    case WelcomePrivacyChoice::catalogs:
        return Texts::tr("Scholarly catalogs");
    case WelcomePrivacyChoice::modelFallback:
        return Texts::tr("Model fallback");
    case WelcomePrivacyChoice::onDevice:
        break;
    }
    return Texts::tr("On this computer");
}

QString description(WelcomePrivacyChoice choice)
{
    switch (choice) {
    case WelcomePrivacyChoice::catalogs:
        return Texts::tr(
            "Turns on online lookups and sends only identifiers and titles to scholarly catalogs. It never sends "
            "document text.");
    case WelcomePrivacyChoice::modelFallback:
        return Texts::tr(
            "Also lets you send short text excerpts to a model service you choose in Settings. You confirm each "
            "batch first.");
    case WelcomePrivacyChoice::onDevice:
        break;
    }
    return Texts::tr("Nothing leaves this computer. Quillbrae reads embedded metadata and scanned pages, and uses the "
                     "on-device model when available.");
}

QString extraNote(WelcomePrivacyChoice choice)
{
    if (choice == WelcomePrivacyChoice::modelFallback)
        return Texts::tr("Choose your engine in Settings — nothing is sent until you set one up and confirm.");
    // An empty QString means no note; the answer row checks isEmpty() and then adds no third
    // label.
    return {};
}

bool allowsOnlineLookups(WelcomePrivacyChoice choice)
{
    // True for catalogs and for modelFallback; only onDevice keeps lookups off.
    return choice != WelcomePrivacyChoice::onDevice;
}

} // namespace quillbrae
