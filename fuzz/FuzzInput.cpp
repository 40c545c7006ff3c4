/*
 * Slices the fuzz input and serves it as a reply body, as streamed lines, or as a file; the views
 * keep pointing into the fuzzer's buffer.
 */
#include "FuzzInput.h"

#include "TemporaryDirectory.h"

namespace quillbrae::fuzz {

InputParts splitAtFirstNul(std::string_view input)
{
    const std::size_t nul = input.find('\0');
    if (nul == std::string_view::npos)
        return {input, std::nullopt};
    // A NUL as the last byte gives an empty second part, not an absent one.
    return {input.substr(0, nul), input.substr(nul + 1)};
}

std::optional<SelectedInput> selectReader(std::string_view input)
{
    if (input.empty())
        return std::nullopt;
    return SelectedInput{static_cast<std::uint8_t>(input.front()), input.substr(1)};
}

std::string InputReplyFetcher::data(const HTTPRequest&, std::stop_token) const
{
    return std::string(body_);
}

void InputLineStreamer::lines(const HTTPRequest&, std::stop_token, const LineReceiver& receive) const
{
    std::string_view rest = body_;
    while (!rest.empty()) {
        const std::size_t newline = rest.find('\n');
        std::string_view line = rest.substr(0, newline);
        // Input ending in "\n" yields no empty final line, because the rest becomes empty and the
        // loop stops.
        rest = newline == std::string_view::npos ? std::string_view{} : rest.substr(newline + 1);
        // A "\r" is dropped only before a "\n", so an unterminated last line keeps it.
        if (newline != std::string_view::npos && line.ends_with('\r'))
            line.remove_suffix(1);
        if (receive(std::string(line)) == StreamReception::enough)
            return;
    }
}

std::filesystem::path writeInputFile(std::string_view input, std::string_view fileName)
{
    // One folder per process, made on the first call; each call with the same name overwrites the
    // earlier file.
    static const testing::TemporaryDirectory folder;
    const std::filesystem::path path = folder / fileName;
    testing::writeFile(path, input);
    return path;
}

} // namespace quillbrae::fuzz
