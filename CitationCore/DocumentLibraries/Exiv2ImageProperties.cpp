/*
 * Reads an image's title, author, year, keywords and description from its IPTC and Exif metadata
 * through Exiv2. Each property tries a fixed list of fields in order and takes the first present
 * one. A field counts as absent when its type is not text, when its value is empty, or when an
 * IPTC field that should occur once is repeated. Any Exiv2 error yields empty properties.
 */
#include "DocumentLibraries/DocumentLibraryModule.h"

#include <exiv2/exiv2.hpp>

#include <algorithm>
#include <string_view>
#include <vector>

namespace quillbrae {
namespace {

bool isText(Exiv2::TypeId type)
{
    // Date counts as text so that a date-typed field still yields its string form.
    return type == Exiv2::asciiString || type == Exiv2::string || type == Exiv2::date;
}

std::optional<std::string> nonEmpty(std::string text)
{
    // Empty becomes absent, so firstPresent moves on to the next source.
    if (text.empty())
        return std::nullopt;
    return text;
}

std::optional<std::string> exifText(const Exiv2::ExifData& exif, const char* key)
{
    const auto datum = exif.findKey(Exiv2::ExifKey(key));
    if (datum == exif.end() || !isText(datum->typeId()))
        return std::nullopt;
    return nonEmpty(datum->toString());
}

// Every value of a (possibly repeated) IPTC field, in file order.
std::vector<const Exiv2::Iptcdatum*> iptcValues(const Exiv2::IptcData& iptc, std::string_view key)
{
    std::vector<const Exiv2::Iptcdatum*> values;
    for (const Exiv2::Iptcdatum& datum : iptc) {
        if (datum.key() == key)
            values.push_back(&datum);
    }
    return values;
}

// A field that occurs once with a text value; a repeated field is a list, not a text.
std::optional<std::string> iptcText(const Exiv2::IptcData& iptc, std::string_view key)
{
    const std::vector<const Exiv2::Iptcdatum*> values = iptcValues(iptc, key);
    if (values.size() != 1 || !isText(values.front()->typeId()))
        return std::nullopt;
    return nonEmpty(values.front()->toString());
}

std::optional<std::string> yearOf(const std::optional<std::string>& date)
{
    if (!date || date->size() < 4)
        return std::nullopt;
    // "2021:03:05 10:00:00" yields "2021"; "98-03" yields nothing, since '-' is not a digit.
    const std::string year = date->substr(0, 4);
    if (!std::all_of(year.begin(), year.end(), [](char character) { return character >= '0' && character <= '9'; }))
        return std::nullopt;
    return year;
}

std::optional<std::string> keywordsOf(const Exiv2::IptcData& iptc)
{
    std::string joined;
    // One non-text keyword drops them all. Otherwise "quill" and "ink" become "quill, ink", and no
    // keywords becomes absent.
    for (const Exiv2::Iptcdatum* datum : iptcValues(iptc, "Iptc.Application2.Keywords")) {
        if (!isText(datum->typeId()))
            return std::nullopt;
        if (!joined.empty())
            joined += ", ";
        joined += datum->toString();
    }
    return nonEmpty(std::move(joined));
}

// Every source is read before the call, and the earliest present one wins. Only the first present
// date is passed to yearOf: when it has no readable year, the later dates are not tried.
template <typename... Sources>
std::optional<std::string> firstPresent(std::optional<std::string> first, Sources... rest)
{
    if constexpr (sizeof...(rest) == 0)
        return first;
    else
        return first ? first : firstPresent(std::move(rest)...);
}

} // namespace

ImageProperties DocumentLibraryModule::readImageProperties(const std::string& path) const
{
    try {
        // Never through curl: the path is a local file, whatever it looks like.
        const auto image = Exiv2::ImageFactory::open(path, false);
        image->readMetadata();
        const Exiv2::ExifData& exif = image->exifData();
        const Exiv2::IptcData& iptc = image->iptcData();

        ImageProperties properties;
        // IPTC comes before Exif for the title, author and description, but Exif dates come before
        // IPTC DateCreated for the year.
        properties.title =
            firstPresent(iptcText(iptc, "Iptc.Application2.ObjectName"), exifText(exif, "Exif.Image.DocumentName"));
        properties.author =
            firstPresent(iptcText(iptc, "Iptc.Application2.Byline"), exifText(exif, "Exif.Image.Artist"));
        properties.year =
            yearOf(firstPresent(exifText(exif, "Exif.Photo.DateTimeOriginal"), exifText(exif, "Exif.Image.DateTime"),
                                iptcText(iptc, "Iptc.Application2.DateCreated")));
        properties.keywords = keywordsOf(iptc);
        properties.description =
            firstPresent(iptcText(iptc, "Iptc.Application2.Caption"), exifText(exif, "Exif.Image.ImageDescription"));
        return properties;
    } catch (const Exiv2::AnyError&) {
        // Unknown or malformed metadata leaves claims out; it never fails the extraction.
        return {};
    }
}

} // namespace quillbrae
