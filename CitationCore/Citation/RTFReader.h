#pragma once

#include "Citation/OfficeDocument.h"

#include <stop_token>
#include <string_view>

namespace quillbrae {

// Reads a rich-text (RTF) document: the title and author of its information group and the plain
// characters of its body. Groups are followed with a stack of our own rather than by recursion, so
// nesting never costs the call stack, and the stack holds only the groups that change what their
// parent set: braces alone cost no memory per brace.
namespace RTFReader {

// `bytes` are a whole RTF file, which begins with "{\rtf". Malformed input never fails: the read
// ends at the group that closes the document or at the end of the bytes, whichever comes first.
// Throws CancellationError when stopped.
OfficeDocument read(std::string_view bytes, std::stop_token stopToken);

} // namespace RTFReader

} // namespace quillbrae
