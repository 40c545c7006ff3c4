/*
 * Escapes byte by byte. UTF-8 sequences never contain these ASCII bytes, so multi-byte characters
 * pass through unchanged.
 */
#include "Charts/MarkupEscaping.h"

namespace quillbrae {

void appendEscapedMarkup(std::string& out, std::string_view text, ApostropheEscaping apostrophe)
{
    for (const char c : text) {
        switch (c) {
        case '&':
            out.append("&amp;");
            break;
        case '<':
            out.append("&lt;");
            break;
        case '>':
            out.append("&gt;");
            break;
        case '"':
            out.append("&quot;");
            break;
        case '\'':
            // With kept, the apostrophe is copied through as it is.
            if (apostrophe == ApostropheEscaping::escaped)
                out.append("&apos;");
            else
                out.push_back(c);
            break;
        default:
            out.push_back(c);
        }
    }
}

} // namespace quillbrae
