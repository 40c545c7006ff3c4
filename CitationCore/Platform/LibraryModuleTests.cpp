#include "Platform/LibraryModule.h"
#include "Platform/LibraryModuleError.h"

#include <gtest/gtest.h>

namespace quillbrae {
namespace {

// A module that is nowhere is an error naming the file and where it was looked for; a module that is
// there but lacks the entry is one naming the entry.
TEST(LibraryModule, AMissingModuleOrEntryIsReportedByName)
{
    try {
        libraryModuleEntry("QuillbraeNoSuchModule.so", "quillbraeNoSuchModule");
        ADD_FAILURE() << "the missing module was not reported";
    } catch (const LibraryModuleError& error) {
        EXPECT_EQ(error.kind(), LibraryModuleError::Kind::unavailable);
        EXPECT_EQ(error.explanation(),
                  "QuillbraeNoSuchModule.so is neither in ../libexec/quillbrae/ beside the "
                  "program nor along its library search path");
    }
    try {
        libraryModuleEntry("QuillbraeHTTPTransport.so", "quillbraeNoSuchEntry");
        ADD_FAILURE() << "the missing entry was not reported";
    } catch (const LibraryModuleError& error) {
        EXPECT_EQ(error.kind(), LibraryModuleError::Kind::unavailable);
        EXPECT_NE(error.explanation().find("quillbraeNoSuchEntry"), std::string::npos) << error.explanation();
    }
}

} // namespace
} // namespace quillbrae
