/*
 * Checks a new batch's starting values and both directions of its rename-journal coding: bytes
 * that do not read as a journal give none, a written journal reads back equal, and none or an
 * unencodable journal stores empty bytes.
 */
#include "Foundation/BatchEntity.h"

#include "Platform/ReferenceDate.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace quillbrae {
namespace {

TEST(BatchEntity, StartsCreatedAcademicAndEmpty)
{
    const QDateTime before = QDateTime::currentDateTimeUtc();
    // An empty destination stands for no library folder chosen; the archive bytes are kept as
    // given.
    const BatchEntity batch("Batch 1", "archive", "");
    EXPECT_FALSE(batch.id().isNull());
    EXPECT_EQ(batch.name(), "Batch 1");
    // The creation time is bracketed by clock readings taken just before and just after
    // construction.
    EXPECT_GE(batch.createdAt(), before);
    EXPECT_LE(batch.createdAt(), QDateTime::currentDateTimeUtc());
    EXPECT_EQ(batch.kind(), "academic");
    EXPECT_EQ(batch.sourceBookmarkArchive(), "archive");
    EXPECT_EQ(batch.destinationBookmarkData(), "");
    EXPECT_FALSE(batch.perceptualGroupsData().has_value());
    EXPECT_EQ(batch.skippedFileCount(), 0);
    EXPECT_TRUE(batch.renameJournalData().isEmpty());
    EXPECT_EQ(batch.state(), "created");
    EXPECT_TRUE(batch.documents().empty());
    // A second batch built with the same arguments gets its own id, so ids come from construction,
    // not from the name.
    EXPECT_NE(BatchEntity("Batch 1", "archive", "").id(), batch.id());
}

TEST(BatchEntity, UnreadableJournalBytesReadAsNoJournal)
{
    // Empty bytes, bytes that are not JSON, an object whose entries field has the wrong type, and
    // a JSON array all read as no journal.
    const QByteArray cases[] = {QByteArray(), QByteArray("not json"), QByteArray(R"({"entries":"x"})"),
                                QByteArray("[1,2]")};
    for (const QByteArray& bytes : cases) {
        BatchEntity batch("Batch", QByteArray(), QByteArray());
        batch.setRenameJournalData(bytes);
        EXPECT_FALSE(batch.renameJournal().has_value()) << bytes.toStdString();
    }
}

TEST(BatchEntity, AJournalWrittenReadsBackEqualAndNoneStoresEmptyBytes)
{
    BatchEntity batch("Batch", QByteArray(), QByteArray());
    RenameJournal journal;
    journal.entries = {{UUID::random(), 0, "a/old.pdf", "a/new.pdf"}, {UUID::random(), 1, "x.pdf", "y.pdf"}};
    // Stored dates are seconds as a double, so the journal holds a moment the double can carry.
    journal.date = *ReferenceDate::moment(ReferenceDate::secondsSinceEpoch(std::chrono::system_clock::now()));

    batch.setRenameJournal(journal);
    EXPECT_FALSE(batch.renameJournalData().isEmpty());
    EXPECT_EQ(batch.renameJournal(), journal);

    batch.setRenameJournal(std::nullopt);
    EXPECT_TRUE(batch.renameJournalData().isEmpty());
    EXPECT_FALSE(batch.renameJournal().has_value());

    // A path the encoder rejects makes the journal unencodable; setRenameJournal then stores empty
    // bytes, the same as for none.
    RenameJournal unencodable = journal;
    unencodable.entries[0].newRelativePath = "\xff.pdf";
    batch.setRenameJournal(unencodable);
    EXPECT_TRUE(batch.renameJournalData().isEmpty());
}

} // namespace
} // namespace quillbrae
