/*
 * Describes to the on-device model the one-field reply it must give, and reads that reply back
 * into a GeneralFilenameSchema.
 */
#include "Citation/GeneralFilenameSchema.h"

#include "Platform/JSONReader.h"

namespace quillbrae {

const GenerationSchema& GeneralFilenameSchema::schema()
{
    // A function-local static: built once, on the first call, so every call returns the same
    // object.
    static const GenerationSchema kSchema{
        .typeName = "GeneralFilenameSchema",
        .description = "A concise descriptive filename stem for a file.",
        .properties =
            {
                {"stem",
                 "A short descriptive filename stem, 3 to 6 words, no extension and no path characters. "
                 "Leave nil if the content cannot be named meaningfully.",
                 GenerationValueType::text, true},
            },
    };
    return kSchema;
}

GeneralFilenameSchema GeneralFilenameSchema::fromJSON(const JSONReader& reader)
{
    return {reader.optional<std::string>("stem")};
}

} // namespace quillbrae
