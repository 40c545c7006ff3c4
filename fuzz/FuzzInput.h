#pragma once

// What the fuzz targets share: the input as text, a fetcher that answers with it, a file that
// holds it, and reading it the way a stored record is read.

#include "Platform/HTTPFetching.h"
#include "Platform/HTTPLineStreaming.h"
#include "Platform/JSONReader.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quillbrae::fuzz {

inline std::string_view inputText(const std::uint8_t* data, std::size_t size)
{
    return {reinterpret_cast<const char*>(data), size};
}

// The input cut at its first NUL byte, for targets that read two texts; without a NUL the second
// part is absent.
struct InputParts {
    std::string_view first;
    std::optional<std::string_view> second;
};

InputParts splitAtFirstNul(std::string_view input);

// The input without its first byte, and that byte, for targets that pick one of several readers.
struct SelectedInput {
    std::uint8_t selector = 0;
    std::string_view rest;
};

std::optional<SelectedInput> selectReader(std::string_view input);

// Answers every request with the fuzz input as the body of a 200 reply, so that a client reads
// it exactly as it would read a server's answer.
class InputReplyFetcher final : public HTTPFetching {
public:
    explicit InputReplyFetcher(std::string_view body) : body_(body) { }

    std::string data(const HTTPRequest& request, std::stop_token stopToken) const override;

private:
    std::string_view body_;
};

// Streams the fuzz input as the lines of a 200 reply, split the way the production streamer
// splits them: at "\n", a "\r" before it dropped, and the text after the last "\n" a line too.
class InputLineStreamer final : public HTTPLineStreaming {
public:
    explicit InputLineStreamer(std::string_view body) : body_(body) { }

    void lines(const HTTPRequest& request, std::stop_token stopToken, const LineReceiver& receive) const override;

private:
    std::string_view body_;
};

// A file under a folder of this process that holds the latest input, for readers that take a
// path. The folder is removed when the process ends normally.
std::filesystem::path writeInputFile(std::string_view input, std::string_view fileName);

// Reads the bytes as a stored record is read: keys must be unique, then the record reads itself.
// Absent when the bytes are no such record (JSONReadError); any other failure escapes, and the
// fuzzer reports it.
template <JSONReadableRecord T>
std::optional<T> readStoredRecord(std::string_view bytes)
{
    try {
        const nlohmann::json document = parseJSONWithUniqueKeys(bytes);
        return T::fromJSON(JSONReader{document});
    } catch (const JSONReadError&) {
        return std::nullopt;
    }
}

} // namespace quillbrae::fuzz
