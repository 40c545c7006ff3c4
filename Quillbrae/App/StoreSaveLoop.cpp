// Saves into the app's store at the path it is given until it is killed, for the test that kills
// it in the middle of its saves. Each save adds a batch with one document and gives the batch
// before it a new source archive; every archive is too large to stay in its row, so each save
// writes payload files before its commit and leaves one behind to remove after it. A document
// records the SHA-256 of its batch's archive, written in the same save. Once a save has returned,
// the new batch's id is printed on a line of its own.

#include "App/SharedSchema.h"
#include "Foundation/BatchEntity.h"
#include "Foundation/DocumentEntity.h"
#include "Store/ObjectStore.h"
#include "Store/StoreContext.h"

#include "Platform/SHA256Hasher.h"

#include <QRandomGenerator>

#include <cstdio>
#include <exception>

namespace {

// Past the largest value a row keeps inline.
constexpr qsizetype kArchiveSize = 160 * 1024;
// A bound on the disk it uses should nobody kill it.
constexpr int kMostSaves = 500;

QByteArray randomArchive()
{
    QByteArray bytes(kArchiveSize, Qt::Uninitialized);
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(bytes.data()), kArchiveSize / 4);
    return bytes;
}

QString hashOf(const QByteArray& bytes)
{
    return QString::fromStdString(
        quillbrae::SHA256Hasher::hash(std::string_view(bytes.constData(), std::size_t(bytes.size()))));
}

} // namespace

int main(int argc, char** argv)
{
    using namespace quillbrae;
    if (argc != 2) {
        std::fprintf(stderr, "usage: StoreSaveLoop <store path>\n");
        return 2;
    }
    try {
        ObjectStore store(QString::fromLocal8Bit(argv[1]), sharedSchema());
        StoreContext context(store);
        std::shared_ptr<DocumentEntity> previous;
        for (int save = 0; save < kMostSaves; ++save) {
            const QByteArray archive = randomArchive();
            auto batch = std::make_shared<BatchEntity>(QStringLiteral("Saved while killed"), archive, QByteArray());
            auto document =
                std::make_shared<DocumentEntity>("a.pdf", "com.adobe.pdf", "pdf", kArchiveSize, hashOf(archive), 0);
            document->setBatch(batch);
            context.insert(document);
            if (previous) {
                const QByteArray replacement = randomArchive();
                previous->batch()->setSourceBookmarkArchive(replacement);
                previous->setSha256(hashOf(replacement));
            }
            context.save();
            std::printf("%s\n", qPrintable(batch->id().toString(QUuid::WithoutBraces)));
            std::fflush(stdout);
            previous = document;
        }
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "StoreSaveLoop: %s\n", failure.what());
        return 1;
    }
    return 0;
}
