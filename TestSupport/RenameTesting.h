#pragma once

// A batch over folders of real files in a temporary tree, in a store of its own, for the tests of
// renaming in place, consolidating into the library, and their sheets.

#include "Foundation/BatchEntity.h"
#include "Foundation/BookmarkRecord.h"
#include "Foundation/DocumentEntity.h"
#include "Foundation/SourceBookmarkArchive.h"
#include "LibraryFiles/RenameCoordinator.h"
#include "TemporaryAppStore.h"
#include "TemporaryDirectory.h"

#include "Inventory/FileHashing.h"
#include "Platform/SystemFileOperations.h"

#include <QFile>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace quillbrae::testing {

// The citation fields a document is given; a document without a title is never accepted.
struct CitationFields {
    std::optional<QString> title;
    std::optional<QString> author;
    std::optional<QString> year;
};

// The citations of three documents.
inline const CitationFields deepLearning{"Deep Learning", "Smith", "2021"};
inline const CitationFields speech{"Speech Models", "Chen", "2019"};
inline const CitationFields graphs{"Graph Methods", "Ortiz", "2020"};

// The real calls, with a hook run before each move that gets the destination's folder and name.
class HookedFileOperations final : public SystemFileOperations {
public:
    explicit HookedFileOperations(std::function<void(int, const std::string&)> beforeMove)
        : beforeMove_(std::move(beforeMove))
    {
    }

    void renameAtNoReplace(int fromDirectory, const std::string& from, int toDirectory, const std::string& to) override
    {
        beforeMove_(toDirectory, to);
        SystemFileOperations::renameAtNoReplace(fromDirectory, from, toDirectory, to);
    }

private:
    std::function<void(int, const std::string&)> beforeMove_;
};

// The hook that puts a file of its own under the destination's name just before the move.
inline void createDestination(int folder, const std::string& name)
{
    const FileDescriptor file(::openat(folder, name.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600));
    if (!file.isOpen() || ::write(file.get(), "arrived", 7) != 7)
        throw std::runtime_error("the arriving file could not be written");
}

class RenameBatch {
public:
    RenameBatch()
    {
        batch_ = std::make_shared<BatchEntity>("Papers", QByteArray(), QByteArray());
        app_.context().insert(batch_);
    }

    StoreContext& context() { return app_.context(); }
    TemporaryAppStore& app() { return app_; }
    BatchEntity& batch() { return *batch_; }
    const std::shared_ptr<BatchEntity>& batchPointer() const { return batch_; }
    // Where the coordinator keeps its records of case-only renames.
    std::filesystem::path pendingFolder() const { return app_.folder() / "Pending file operations"; }

    // A new source folder, bookmarked as the batch's next root; gives its path.
    std::filesystem::path addRoot(const std::string& name)
    {
        const std::filesystem::path root = files_ / name;
        std::filesystem::create_directories(root);
        bookmarks_.append(BookmarkRecord::make(QFile::decodeName(root.c_str())));
        batch_->setSourceBookmarkArchive(SourceBookmarkArchive::encode(bookmarks_));
        roots_.push_back(root);
        return root;
    }
    std::filesystem::path root(int index) const { return roots_.at(std::size_t(index)); }
    // The bookmark of root `index` goes stale: its folder moves away.
    void moveRootAway(int index) { std::filesystem::rename(root(index), root(index).string() + " moved"); }

    // A file whose content is its own relative path, and its document with the file's hash,
    // accepted unless told otherwise; inserted, not saved.
    std::shared_ptr<DocumentEntity> addFile(int rootIndex, const std::string& relativePath,
                                            const CitationFields& fields, bool accepted = true)
    {
        writeFiles(root(rootIndex), {{relativePath, relativePath}});
        auto document = addDocument(rootIndex, relativePath, fields, accepted);
        document->setSha256(QString::fromStdString(FileHashing::sha256(root(rootIndex) / relativePath, {})));
        return document;
    }

    // A document without a file of its own.
    std::shared_ptr<DocumentEntity> addDocument(std::int64_t rootIndex, const std::string& relativePath,
                                                const CitationFields& fields, bool accepted = true)
    {
        auto document = std::make_shared<DocumentEntity>(QString::fromStdString(relativePath), "com.adobe.pdf", "pdf",
                                                         1, QString(64, 'a'), rootIndex);
        document->setExtractedTitle(fields.title);
        document->setExtractedAuthor(fields.author);
        document->setExtractedYear(fields.year);
        document->setReviewedByUser(accepted);
        document->setBatch(batch_);
        app_.context().insert(document);
        return document;
    }

    FileTree filesOf(int rootIndex) const { return filesBelow(root(rootIndex)); }

private:
    TemporaryDirectory files_;
    TemporaryAppStore app_;
    std::shared_ptr<BatchEntity> batch_;
    QList<QByteArray> bookmarks_;
    std::vector<std::filesystem::path> roots_;
};

} // namespace quillbrae::testing
