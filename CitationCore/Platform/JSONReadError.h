#pragma once

#include <exception>
#include <string>

namespace quillbrae {

// Why reading a JSON document failed, with the key path of the offending value
// ("evidence[2].pageNumber"; empty for the document itself).
class JSONReadError final : public std::exception {
public:
    enum class Kind {
        malformedJSON, // the bytes are not JSON (or hold invalid UTF-8)
        numberOutOfRange, // a number literal lies beyond the range of a finite double (1e400)
        keyNotFound, // a required key is missing
        valueNotFound, // a required key holds null
        typeMismatch, // a value has another JSON type than the field needs
        invalidValue, // right JSON type, but no value of the field (bad UUID text, number out of range)
        unknownOrMissingKeys, // a strictly read object's key set differs from the expected one
        duplicateKey, // an object names one key twice (parseJSONWithUniqueKeys)
        nestingTooDeep, // arrays and objects nested deeper than parseJSON reads
        tooLarge, // the parsed document would take more memory than its text's size allows
    };

    JSONReadError(Kind kind, std::string path);

    Kind kind() const noexcept { return kind_; }
    const std::string& path() const noexcept { return path_; }
    const char* what() const noexcept override;

private:
    Kind kind_;
    std::string path_;
};

} // namespace quillbrae
