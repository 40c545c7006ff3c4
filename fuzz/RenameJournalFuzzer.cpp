// The undo journal of a rename run, read back and turned into the renames that would undo it.
#include "FileOperations/RenameJournal.h"
#include "FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace quillbrae;
    try {
        const RenameJournal journal = RenameJournal::decode(fuzz::inputText(data, size));
        for (const int root : journal.sourceRootIndexes())
            journal.reversePlan(root);
    } catch (const JSONReadError&) {
    }
    return 0;
}
