#pragma once

#include "Citation/OfficeDocument.h"

#include <stop_token>
#include <string_view>

namespace quillbrae {

// Reads a rich-text (RTF) document: the title and author of its information group and the plain
// characters of its body. Groups are followed with a stack of our own rather than by recursion, so
// any depth of nesting costs memory in proportion to the file and never the call stack.
namespace RTFReader {

// `bytes` are a whole RTF file, which begins with "{\rtf". Malformed input never fails: the read
// ends at the group that closes the document or at the end of the bytes, whichever comes first.
// Throws CancellationError when stopped.
OfficeDocument read(std::string_view bytes, std::stop_token stopToken);

} // namespace RTFReader

} // namespace quillbrae
