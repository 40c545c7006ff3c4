#pragma once

#include "Catalogs/ArxivEntry.h"

#include <optional>
#include <string>
#include <string_view>

namespace quillbrae::ArxivParser {

// arXiv marks the single entry of an error feed (a malformed identifier, for instance) with an id
// under this address.
inline constexpr std::string_view errorAddress = "arxiv.org/api/errors";

// Handles the events of one parse. Names are qualified names as written ("arxiv:doi"), compared
// exactly, whatever namespace their prefix stands for.
struct Delegate {
    ArxivEntry entry;
    std::string text; // character data since the last start or end tag
    bool inEntry = false;
    bool inAuthor = false;
    // The first entry has ended: the parse stops there, so a later entry never mixes its fields
    // into the first one's.
    bool entryEnded = false;

    void didStartElement(std::string_view name);
    void foundCharacters(std::string_view characters);
    void didEndElement(std::string_view name);
};

// The feed's first entry. Absent when the bytes are not well-formed XML, when the feed holds no
// entry or the entry no id, and for arXiv's error entry. A document type declaration is refused
// (absent) before any of it is read: Atom feeds have none, and it is where entity expansion bombs
// are declared. Nothing is loaded from the network and nothing is reported on the console.
std::optional<ArxivEntry> parse(std::string_view bytes);

} // namespace quillbrae::ArxivParser
