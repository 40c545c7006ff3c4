#pragma once

// Writes JSON text straight into a byte buffer, value by value, in exactly the form the platform
// encoder gives (encodeCanonicalJSON): compact, "/" not escaped, control characters escaped, other
// characters as UTF-8, integers in decimal and doubles in the encoder's shortest round-trip form.
// For documents too large to build as a JSON tree first, such as whole tables, whose canonical bytes
// must equal the encoder's byte for byte. Keys are written in the order the caller gives them.

#include <cstdint>
#include <string>
#include <string_view>

namespace quillbrae {

class JSONTextWriter {
public:
    explicit JSONTextWriter(std::string& out) : out_(out) { }

    // Throws JSONWriteError for text that is not valid UTF-8 (the buffer then holds part of it).
    void string(std::string_view text);
    void integer(std::int64_t value);
    // The value must be finite: JSON has no form for infinities and NaN.
    void number(double value);
    void boolean(bool value);
    void null();
    // Structural characters and pre-escaped keys: `{"type":`, `,`, `]` and the like.
    void raw(std::string_view text) { out_.append(text); }

    // The text the encoder gives for a double, as in number().
    static std::string numberText(double value);

private:
    std::string& out_;
};

} // namespace quillbrae
