#pragma once

// Percent-encoding of values placed in URLs. Bytes outside a component's allowed set become "%XX"
// with upper-case hexadecimal digits; a multi-byte UTF-8 character becomes the escapes of each of
// its bytes. Encoding never fails.

#include <string>
#include <string_view>

namespace quillbrae {

// For a value placed in a URL path that may hold slashes (a DOI): the ASCII letters and digits and
// ! $ & ' ( ) * + , - . / : = @ _ ~ stay as they are. A segment that consists only of dots ("."
// or "..") has its dots escaped as well, so the value cannot climb to another path of the server.
std::string percentEncodedPath(std::string_view value);

// For a query item's name or value: the ASCII letters and digits and ! $ ' ( ) * , - . / : ? @ _ ~
// stay as they are. "&", "=", "+", ";" and "#" are always escaped, so a value can neither end its
// item early nor read as a space.
std::string percentEncodedQueryComponent(std::string_view value);

// For a value placed whole into one path segment (a prefixed paper identifier): only the ASCII
// letters and digits and - . _ ~ stay as they are; "/", ":" and every other byte are escaped, so
// the value is always exactly one segment. A value of dots alone has its dots escaped as well.
std::string percentEncodedPathSegment(std::string_view value);

} // namespace quillbrae
