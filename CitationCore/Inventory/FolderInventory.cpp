#include "Inventory/FolderInventory.h"

#include "Citation/ExtractorRegistry.h"
#include "Inventory/FilenameExtension.h"
#include "Inventory/FolderWalk.h"
#include "Platform/Cancellation.h"
#include "Platform/ConcurrencyLimit.h"
#include "Platform/ConcurrentMap.h"
#include "Platform/RegularFile.h"
#include "Platform/RegularFileError.h"
#include "Platform/SHA256Error.h"
#include "Platform/SHA256Hasher.h"
#include "Platform/Text.h"
#include "Platform/TextDecoding.h"
#include "Platform/UUID.h"
#include "Platform/UniformType.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <variant>

#include <sys/stat.h>

namespace quillbrae {
namespace {

// How much of a file without an extension is read to tell whether it is text.
constexpr std::size_t kTextSniffBytes = 8192;

// A type and the category it is taken in.
struct Classification {
    UniformType type;
    DocumentCategory category;
};

// A regular file that passed classification and waits for its hash.
struct Pending {
    std::string relativePath;
    // Absent for a name without an extension: its first bytes decide whether it is text.
    std::optional<Classification> classification;
};

// "folder/" would make the kernel follow a final symbolic link despite O_NOFOLLOW.
std::filesystem::path withoutTrailingSeparators(const std::filesystem::path& path)
{
    std::string text = path.native();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

bool isRegularFile(const std::filesystem::path& path)
{
    struct stat status { };
    return ::lstat(withoutTrailingSeparators(path).c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// The first bytes of a file read as text when they decode as UTF-8, or as UTF-16 or UTF-32 after a
// byte-order mark, and hold no control character but the white space of text files. Single-byte
// encodings decode almost any bytes, so they cannot tell text from other data and are not tried.
bool looksLikeText(std::string_view prefix)
{
    const auto decoded = decodeFileTextPrefix(prefix);
    if (prefix.empty() || !decoded || decoded->encoding == TextEncoding::windows1252
        || decoded->encoding == TextEncoding::isoLatin1 || decoded->encoding == TextEncoding::macOSRoman)
        return false;
    return std::ranges::none_of(decoded->text, [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return (byte < 0x20 && std::string_view("\t\n\v\f\r").find(c) == std::string_view::npos) || byte == 0x7F;
    });
}

// Sorts the files a walk found into files to hash and files skipped.
class Classifier {
public:
    Classifier(const FolderInventory& inventory, std::filesystem::path base)
        : inventory_(inventory), base_(std::move(base))
    {
    }

    // A regular file named `relativePath` below the base.
    void classifyFile(const std::string& relativePath)
    {
        if (!isValidUTF8(relativePath)) {
            skipped_.push_back({replacingInvalidUTF8(relativePath), SkipReason::nameNotUTF8});
            return;
        }
        const std::size_t slash = relativePath.rfind('/');
        const std::string_view name = std::string_view(relativePath).substr(slash == std::string::npos ? 0 : slash + 1);
        const std::string_view extension = filenameExtension(name);
        if (extension.empty()) {
            pending_.push_back({relativePath, std::nullopt});
            return;
        }
        const auto& taken = byExtension(extension);
        if (const auto* reason = std::get_if<SkipReason>(&taken)) {
            skipped_.push_back({relativePath, *reason});
            return;
        }
        pending_.push_back({relativePath, std::get<Classification>(taken)});
    }

    const std::filesystem::path& base() const { return base_; }
    std::vector<Pending>& pending() { return pending_; }
    std::vector<SkippedPath>& skipped() { return skipped_; }

private:
    // The type and admission of an extension, worked out once per scan: a folder holds many files
    // of each kind, and this runs before any of them can be hashed.
    const std::variant<Classification, SkipReason>& byExtension(std::string_view extension)
    {
        auto known = byExtension_.find(extension);
        if (known != byExtension_.end())
            return known->second;
        std::variant<Classification, SkipReason> taken = SkipReason::unknownContentType;
        if (const auto type = UniformType::fromFilenameExtension(extension)) {
            const auto admission = inventory_.admission(*type);
            if (const auto* reason = std::get_if<SkipReason>(&admission))
                taken = *reason;
            else
                taken = Classification{*type, std::get<DocumentCategory>(admission)};
        }
        return byExtension_.emplace(std::string(extension), std::move(taken)).first->second;
    }

    const FolderInventory& inventory_;
    std::filesystem::path base_;
    std::vector<Pending> pending_;
    std::vector<SkippedPath> skipped_;
    std::map<std::string, std::variant<Classification, SkipReason>, std::less<>> byExtension_;
};

// A document or a skipped path, with the collation key of its relative path for sorting.
template <typename Entry>
struct Named {
    std::string sortKey;
    Entry entry;
};

template <typename Entry>
Named<Entry> named(Entry entry)
{
    std::string sortKey = localizedStandardSortKey(entry.relativePath);
    return {std::move(sortKey), std::move(entry)};
}

// The key is made on the thread that hashed the file, so that the sort compares bytes instead of
// collating the same names over and over while the other threads wait.
using HashOutcome = std::variant<Named<DocumentDescriptor>, Named<SkippedPath>>;

// A file whose name has no extension is plain text when its first bytes read as text.
std::variant<Classification, SkipReason> classifyByContent(const FolderInventory& inventory, const RegularFile& file,
                                                           const std::stop_token& stopToken)
{
    if (!looksLikeText(file.readPrefix(kTextSniffBytes, stopToken)))
        return SkipReason::unknownContentType;
    const UniformType plainText = UniformType::fromIdentifier("public.plain-text").value();
    const auto admission = inventory.admission(plainText);
    if (const auto* reason = std::get_if<SkipReason>(&admission))
        return *reason;
    return Classification{plainText, std::get<DocumentCategory>(admission)};
}

// Reads (to tell its type, where its name does not) and hashes from the one descriptor whose type
// and size were checked, so a file swapped for a FIFO or a link after the listing is still never
// read.
std::variant<DocumentDescriptor, SkippedPath> hashPending(const FolderInventory& inventory,
                                                          const std::filesystem::path& base, const Pending& pending,
                                                          const std::stop_token& stopToken)
{
    try {
        const RegularFile file = RegularFile::open(base / pending.relativePath);
        std::optional<Classification> classification = pending.classification;
        if (!classification) {
            const auto byContent = classifyByContent(inventory, file, stopToken);
            if (const auto* reason = std::get_if<SkipReason>(&byContent))
                return SkippedPath{pending.relativePath, *reason};
            classification = std::get<Classification>(byContent);
        }
        std::string sha256 = SHA256Hasher::hashFile(file.descriptor(), stopToken);
        return DocumentDescriptor{UUID::random(),
                                  pending.relativePath,
                                  std::string(classification->type.identifier()),
                                  classification->category,
                                  static_cast<std::int64_t>(file.byteCount()),
                                  std::move(sha256)};
    } catch (const RegularFileError& error) {
        const bool neverRead = error.kind() == RegularFileError::Kind::notRegularFile
            || error.kind() == RegularFileError::Kind::kernelFile;
        const auto reason = neverRead ? SkipReason::notRegularFile : SkipReason::unreadable;
        return SkippedPath{pending.relativePath, reason};
    } catch (const SHA256Error&) {
        return SkippedPath{pending.relativePath, SkipReason::unreadable};
    } catch (const CancellationError&) {
        return SkippedPath{pending.relativePath, SkipReason::cancelled};
    }
}

// In the order of compareLocalizedStandard; names that collate alike keep a fixed order by their
// bytes.
template <typename Entry>
std::vector<Entry> sortedByName(std::vector<Named<Entry>> entries)
{
    std::ranges::sort(entries, [](const Named<Entry>& lhs, const Named<Entry>& rhs) {
        return std::tie(lhs.sortKey, lhs.entry.relativePath) < std::tie(rhs.sortKey, rhs.entry.relativePath);
    });
    std::vector<Entry> sorted;
    sorted.reserve(entries.size());
    for (Named<Entry>& entry : entries)
        sorted.push_back(std::move(entry.entry));
    return sorted;
}

} // namespace

FolderInventory::FolderInventory(DocumentTypePolicy policy, std::shared_ptr<FileOperations> files)
    : policy_(policy), files_(std::move(files))
{
}

std::filesystem::path FolderInventory::scanRoot(const std::filesystem::path& chosen)
{
    const std::filesystem::path root = withoutTrailingSeparators(chosen);
    return isRegularFile(root) ? root.parent_path() : root;
}

std::vector<DocumentDescriptor> FolderInventory::scan(const std::filesystem::path& root,
                                                      std::stop_token stopToken) const
{
    return scanIncludingSkipped(root, std::move(stopToken)).documents;
}

FolderScanResult FolderInventory::scanIncludingSkipped(const std::filesystem::path& root,
                                                       std::stop_token stopToken) const
{
    const std::filesystem::path chosen = withoutTrailingSeparators(root);
    Classifier classifier(*this, scanRoot(chosen));
    if (isRegularFile(chosen)) {
        // A file chosen by itself counts even when hidden: hiding is a rule of folder walks.
        classifier.classifyFile(chosen.filename().native());
    } else {
        FolderWalk walk = FolderWalk::below(chosen, *files_);
        for (const std::string& relativePath : walk.regularFiles)
            classifier.classifyFile(relativePath);
        std::ranges::move(walk.skippedPaths, std::back_inserter(classifier.skipped()));
    }

    auto outcomes =
        concurrentMap(classifier.pending(), ConcurrencyLimit::forCPUWork(),
                      [this, &classifier, &stopToken](const Pending& pending) -> HashOutcome {
                          return std::visit([](auto entry) -> HashOutcome { return named(std::move(entry)); },
                                            hashPending(*this, classifier.base(), pending, stopToken));
                      });

    std::vector<Named<DocumentDescriptor>> documents;
    std::vector<Named<SkippedPath>> skippedPaths;
    documents.reserve(outcomes.size());
    for (SkippedPath& skipped : classifier.skipped())
        skippedPaths.push_back(named(std::move(skipped)));
    for (HashOutcome& outcome : outcomes) {
        if (auto* document = std::get_if<Named<DocumentDescriptor>>(&outcome))
            documents.push_back(std::move(*document));
        else
            skippedPaths.push_back(std::move(std::get<Named<SkippedPath>>(outcome)));
    }
    return {sortedByName(std::move(documents)), sortedByName(std::move(skippedPaths))};
}

std::variant<DocumentCategory, SkipReason> FolderInventory::admission(const UniformType& type) const
{
    const auto category = policy_.category(type);
    if (!category)
        return SkipReason::refusedContentType;
    if (!ExtractorRegistry::standard().reads(type, *category))
        return SkipReason::noReader;
    return *category;
}

} // namespace quillbrae
