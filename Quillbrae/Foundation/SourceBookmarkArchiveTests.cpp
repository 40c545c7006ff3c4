#include "Foundation/SourceBookmarkArchive.h"

#include <gtest/gtest.h>

namespace quillbrae {
namespace {

TEST(SourceBookmarkArchive, KeepsTheBookmarksInOrder)
{
    const QList<QList<QByteArray>> lists{
        {},
        {"first"},
        {"a", QByteArray(), QByteArray(14, 'x'), QByteArray(15, 'y'), QByteArray(300, 'z')},
        QList<QByteArray>(300, QByteArray("bookmark")),
        {QByteArray(70000, 'w')},
    };
    for (const auto& bookmarks : lists) {
        const QByteArray archive = SourceBookmarkArchive::encode(bookmarks);
        EXPECT_TRUE(archive.startsWith("bplist00"));
        EXPECT_EQ(SourceBookmarkArchive::decode(archive), bookmarks) << bookmarks.size() << " bookmarks";
    }
}

TEST(SourceBookmarkArchive, WritesTheBinaryPropertyListLayout)
{
    // An array of one two-byte data item: header, array marker and reference, data marker and
    // bytes, the offset table, then the 32-byte trailer.
    const QByteArray expected = QByteArray("bplist00", 8)
        + QByteArray::fromHex("a101"
                              "42"
                              "6869"
                              "080a")
        + QByteArray::fromHex("000000000000"
                              "01"
                              "01"
                              "0000000000000002"
                              "0000000000000000"
                              "000000000000000d");
    EXPECT_EQ(SourceBookmarkArchive::encode({"hi"}).toHex(), expected.toHex());
}

TEST(SourceBookmarkArchive, RefusesBytesThatAreNoArchive)
{
    const QByteArray good = SourceBookmarkArchive::encode({"one", "two"});
    QByteArray badReference = good;
    badReference[9] = char(0x09); // the array's first reference points past the objects
    QByteArray hugeLength = good;
    hugeLength[11] = char(0x4F); // a data item claiming a long length that is not there
    hugeLength[12] = char(0x12);
    const QByteArray inputs[] = {
        QByteArray(),
        QByteArray("bplist00"),
        QByteArray("not a property list at all, but long enough"),
        good.left(good.size() - 1),
        badReference,
        hugeLength,
    };
    for (const QByteArray& input : inputs)
        EXPECT_THROW(SourceBookmarkArchive::decode(input), SourceBookmarkArchiveError) << input.toHex().toStdString();
}

} // namespace
} // namespace quillbrae
