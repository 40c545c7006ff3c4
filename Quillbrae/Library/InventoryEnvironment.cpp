/*
 * Turns the stored naming template setting into a template, falling back to the default template
 * when the stored value fails to parse.
 */
#include "Library/InventoryEnvironment.h"

#include "Foundation/AppSettings.h"

namespace quillbrae {

NamingTemplate namingTemplateOf(const AppSettings& settings)
{
    return NamingTemplate::fromRawValue(settings.namingTemplateRawValue().toStdString())
        .value_or(NamingTemplate::defaultTemplate());
}

} // namespace quillbrae
