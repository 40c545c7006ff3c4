#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace quillbrae {

// A content type named by a reverse-DNS type identifier ("public.jpeg", "com.adobe.pdf").
// Linux has no system-wide type registry, so the types this system reasons about live in one
// table of our own; each names its direct parents, and conformance follows them transitively.
// Identifiers, file-name extensions and MIME types are matched without regard to letter case.
class UniformType {
public:
    static std::optional<UniformType> fromIdentifier(std::string_view identifier);
    // The extension without its dot, as in "pdf" or "JPG".
    static std::optional<UniformType> fromFilenameExtension(std::string_view extension);
    // A bare MIME type such as "image/png", without parameters.
    static std::optional<UniformType> fromMIMEType(std::string_view mimeType);

    // The families that the routing and inventory rules test against.
    static UniformType data();
    static UniformType directory();
    static UniformType executable();
    // A folder that the user sees as one document ("com.apple.package"): scans do not enter it.
    static UniformType package();
    static UniformType image();
    static UniformType pdf();
    static UniformType text();
    static UniformType html();
    static UniformType rtf();
    static UniformType rtfd();

    std::string_view identifier() const;

    // True when this type is `other` or descends from it through any chain of parents.
    bool conformsTo(const UniformType& other) const;

    friend bool operator==(const UniformType&, const UniformType&) = default;

private:
    explicit UniformType(std::size_t index) : index_(index) { }
    static UniformType known(std::string_view identifier);

    std::size_t index_;
};

} // namespace quillbrae
