/*
 * Packs a list of byte blobs into a binary property list and reads one back. An archive holds a
 * header, an array whose references name one data object per blob, an offset table giving each
 * object's position, and a 32-byte trailer. encode writes objects in order at the narrowest widths
 * that fit. decode reads the trailer first and checks every width, offset and length against the
 * archive, throwing a malformed SourceBookmarkArchiveError on any mismatch.
 */
#include "Foundation/SourceBookmarkArchive.h"

#include <cstdint>
#include <vector>

namespace quillbrae::SourceBookmarkArchive {
namespace {

constexpr char kMagic[] = "bplist00";
constexpr qsizetype kMagicSize = 8;
constexpr qsizetype kTrailerSize = 32;
constexpr std::uint8_t kDataMarker = 0x40;
constexpr std::uint8_t kArrayMarker = 0xA0;
constexpr std::uint8_t kIntegerMarker = 0x10;
constexpr std::uint8_t kShortCountLimit = 0x0F;

[[noreturn]] void malformed()
{
    throw SourceBookmarkArchiveError(SourceBookmarkArchiveError::Kind::malformed);
}

// The fewest bytes (1, 2, 4 or 8) that hold the value.
int byteWidth(std::uint64_t value)
{
    if (value <= 0xFF)
        return 1;
    if (value <= 0xFFFF)
        return 2;
    if (value <= 0xFFFFFFFF)
        return 4;
    return 8;
}

// Writes the low `width` bytes, most significant first: 0x0102 at width 2 gives 0x01 0x02.
void appendBigEndian(QByteArray& out, std::uint64_t value, int width)
{
    for (int shift = (width - 1) * 8; shift >= 0; shift -= 8)
        out.append(char((value >> shift) & 0xFF));
}

// An object's marker with its count: in the low nibble when small, else an integer object after it.
void appendMarker(QByteArray& out, std::uint8_t marker, std::uint64_t count)
{
    // Counts 0 to 14 fit in the low nibble and 15 marks an escape, so 20 bytes of data give 0x4F,
    // then 0x10, then 0x14.
    if (count < kShortCountLimit) {
        out.append(char(marker | count));
        return;
    }
    out.append(char(marker | kShortCountLimit));
    const int width = byteWidth(count);
    // The integer marker's low nibble is the base-2 logarithm of its width.
    const int exponent = width == 1 ? 0 : width == 2 ? 1 : width == 4 ? 2 : 3;
    out.append(char(kIntegerMarker | exponent));
    appendBigEndian(out, count, width);
}

class Reader {
public:
    explicit Reader(const QByteArray& bytes) : bytes_(bytes) { }

    std::uint64_t bigEndian(qsizetype offset, int width) const
    {
        // Every read passes here, so an offset or width taken from the archive can never reach
        // past its end; a width of 0 is refused too.
        if (width < 1 || width > 8 || offset < 0 || offset + width > bytes_.size())
            malformed();
        std::uint64_t value = 0;
        for (int index = 0; index < width; ++index)
            value = (value << 8) | std::uint8_t(bytes_[offset + index]);
        return value;
    }

    std::uint8_t byte(qsizetype offset) const { return std::uint8_t(bigEndian(offset, 1)); }

    // The count of the object at `offset` and where its content begins.
    std::pair<std::uint64_t, qsizetype> count(qsizetype offset) const
    {
        const std::uint8_t marker = byte(offset);
        if ((marker & 0x0F) != kShortCountLimit)
            return {marker & 0x0F, offset + 1};
        const std::uint8_t integer = byte(offset + 1);
        // Only widths 1, 2, 4 and 8 are accepted, the ones appendMarker writes.
        if ((integer & 0xF0) != kIntegerMarker || (integer & 0x0F) > 3)
            malformed();
        const int width = 1 << (integer & 0x0F);
        return {bigEndian(offset + 2, width), offset + 2 + width};
    }

private:
    // Only a reference: the archive must outlive the Reader, which holds for decode's local one.
    const QByteArray& bytes_;
};

} // namespace

QByteArray encode(const QList<QByteArray>& bookmarks)
{
    // Object 0 is the array, objects 1..n the data items.
    const std::uint64_t objectCount = std::uint64_t(bookmarks.size()) + 1;
    // Two bookmarks make three objects, so each reference takes one byte.
    const int referenceWidth = byteWidth(objectCount);

    QByteArray out(kMagic, kMagicSize);
    std::vector<std::uint64_t> offsets;
    // The array always sits right after the 8-byte header.
    offsets.push_back(std::uint64_t(out.size()));
    appendMarker(out, kArrayMarker, std::uint64_t(bookmarks.size()));
    for (qsizetype index = 0; index < bookmarks.size(); ++index)
        appendBigEndian(out, std::uint64_t(index) + 1, referenceWidth);
    for (const QByteArray& bookmark : bookmarks) {
        offsets.push_back(std::uint64_t(out.size()));
        appendMarker(out, kDataMarker, std::uint64_t(bookmark.size()));
        out.append(bookmark);
    }

    const std::uint64_t offsetTableOffset = std::uint64_t(out.size());
    const int offsetWidth = byteWidth(offsetTableOffset);
    for (std::uint64_t offset : offsets)
        appendBigEndian(out, offset, offsetWidth);

    // Six unused bytes, the two widths, the object count, the top object and the table's position:
    // 32 bytes in all.
    out.append(QByteArray(6, '\0'));
    out.append(char(offsetWidth));
    out.append(char(referenceWidth));
    appendBigEndian(out, objectCount, 8);
    appendBigEndian(out, 0, 8); // the top object
    appendBigEndian(out, offsetTableOffset, 8);
    return out;
}

QList<QByteArray> decode(const QByteArray& archive)
{
    if (archive.size() < kMagicSize + kTrailerSize || !archive.startsWith(QByteArray(kMagic, kMagicSize)))
        malformed();
    const Reader reader(archive);
    const qsizetype trailer = archive.size() - kTrailerSize;
    const int offsetWidth = reader.byte(trailer + 6);
    const int referenceWidth = reader.byte(trailer + 7);
    const std::uint64_t objectCount = reader.bigEndian(trailer + 8, 8);
    const std::uint64_t topObject = reader.bigEndian(trailer + 16, 8);
    const std::uint64_t offsetTable = reader.bigEndian(trailer + 24, 8);
    // Every object takes at least one byte, which bounds the count before anything is sized by it.
    if (objectCount == 0 || topObject >= objectCount || objectCount > std::uint64_t(archive.size())
        || offsetTable >= std::uint64_t(trailer))
        malformed();

    // Looks an object up in the offset table and keeps its position between the header and that
    // table, where objects live.
    const auto objectOffset = [&](std::uint64_t object) {
        if (object >= objectCount)
            malformed();
        const std::uint64_t offset = reader.bigEndian(qsizetype(offsetTable + object * offsetWidth), offsetWidth);
        if (offset < std::uint64_t(kMagicSize) || offset >= offsetTable)
            malformed();
        return qsizetype(offset);
    };

    const qsizetype arrayOffset = objectOffset(topObject);
    if ((reader.byte(arrayOffset) & 0xF0) != kArrayMarker)
        malformed();
    const auto [itemCount, firstReference] = reader.count(arrayOffset);
    // Bounds the loop by the trailer's count, which was already bounded by the archive size.
    if (itemCount > objectCount)
        malformed();

    QList<QByteArray> bookmarks;
    for (std::uint64_t item = 0; item < itemCount; ++item) {
        const std::uint64_t object =
            reader.bigEndian(firstReference + qsizetype(item) * referenceWidth, referenceWidth);
        const qsizetype dataOffset = objectOffset(object);
        if ((reader.byte(dataOffset) & 0xF0) != kDataMarker)
            malformed();
        const auto [length, content] = reader.count(dataOffset);
        // Length is checked on its own first so the sum after it cannot overflow; the data must
        // end before the offset table.
        if (length > std::uint64_t(offsetTable) || content + qsizetype(length) > qsizetype(offsetTable))
            malformed();
        bookmarks.append(archive.mid(content, qsizetype(length)));
    }
    return bookmarks;
}

} // namespace quillbrae::SourceBookmarkArchive
