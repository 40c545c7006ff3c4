/*
 * Turns a citation key into one BibTeX accepts. The key is run through ICU's Latin-ASCII
 * transliterator, and only the ASCII letters and digits of the result are kept.
 */
#include "Citation/BibTeXEntryKey.h"

#include "Platform/ICUSupport.h"

#include <unicode/translit.h>

#include <memory>

namespace quillbrae {
namespace {

// ICU gives no promise that one transliterator may serve several threads at once; each thread
// keeps its own.
const icu::Transliterator& latinToASCII()
{
    // Built once per thread on first use, and a failed creation status goes to throwOnFailure
    // before the pointer is ever returned.
    thread_local const std::unique_ptr<icu::Transliterator> transliterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Transliterator> made{
            icu::Transliterator::createInstance("Latin-ASCII", UTRANS_FORWARD, status)};
        icusupport::throwOnFailure(status, "Transliterator::createInstance");
        return made;
    }();
    return *transliterator;
}

bool isASCIILetterOrDigit(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

} // namespace

std::string bibTeXEntryKey(std::string_view citationKey)
{
    icu::UnicodeString text = icusupport::unicodeFromUTF8(citationKey);
    latinToASCII().transliterate(text);
    std::string key;
    // The test runs byte by byte, so every byte of a UTF-8 sequence the transliterator left alone
    // is dropped. A key of only CJK letters therefore comes out empty.
    for (const char c : icusupport::utf8FromUnicode(text)) {
        if (isASCIILetterOrDigit(c))
            key += c;
    }
    return key;
}

} // namespace quillbrae
