/*
 * Calls decode through an ArrowTabularDecoding reference and expects it to throw ArrowImportError
 * for the empty input and for two non-empty byte strings. The streamed size names the case that
 * failed.
 */
#include "Tabular/UnavailableArrowDecoder.h"

#include "Tabular/ArrowImportError.h"

#include <gtest/gtest.h>

namespace quillbrae {
namespace {

TEST(UnavailableArrowDecoder, RefusesEveryInput)
{
    const UnavailableArrowDecoder decoder;
    const ArrowTabularDecoding& decoding = decoder;
    for (const std::string_view data :
         {std::string_view{}, std::string_view{"ARROW1\0\0", 8}, std::string_view{"FEA1"}}) {
        EXPECT_THROW(decoding.decode(data), ArrowImportError) << data.size();
    }
}

} // namespace
} // namespace quillbrae
