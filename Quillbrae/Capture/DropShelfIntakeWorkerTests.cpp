#include "Capture/DropShelfIntakeWorker.h"

#include "Platform/Cancellation.h"
#include "Workbench/CaptureReferenceStore.h"
#include "Workbench/WorkbenchValidationError.h"

#include "CaptureAccessRecorder.h"
#include "ExternalProgram.h"
#include "LoopbackHTTPServer.h"
#include "TemporaryDirectory.h"

#include <QThread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <qcoro/qcorotask.h>

#include <atomic>
#include <filesystem>
#include <optional>
#include <random>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace quillbrae {
namespace {

using testing::CaptureAccessRecorder;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::StartsWith;
using testing::TemporaryDirectory;
using testing::writeFile;

QUrl fileURL(const std::filesystem::path& path)
{
    return QUrl::fromLocalFile(QString::fromStdString(path.string()));
}

std::optional<WorkbenchValidationError> refusal(const std::function<void()>& capture)
{
    try {
        capture();
    } catch (const WorkbenchValidationError& error) {
        return error;
    }
    return std::nullopt;
}

std::string pseudoRandomBytes(std::size_t size)
{
    std::mt19937 generator(7);
    std::string bytes(size, '\0');
    for (char& byte : bytes)
        byte = char(generator() & 0xFF);
    return bytes;
}

// How a run ended. QCoro::waitFor needs a result it can default-construct, and hands on no exception.
struct RunOutcome {
    std::optional<CaptureBatch> batch;
    bool cancelled = false;
};

QCoro::Task<RunOutcome> runToEnd(const DropShelfIntakeWorker& worker, std::vector<DropShelfInput> inputs,
                                 std::stop_token stopToken)
{
    RunOutcome outcome;
    try {
        auto running = worker.run(std::move(inputs), CaptureIntake::open, std::move(stopToken));
        outcome.batch.emplace(co_await running);
    } catch (const CancellationError&) {
        outcome.cancelled = true;
    }
    co_return outcome;
}

class DropShelfIntakeWorkerTest : public ::testing::Test {
protected:
    DropShelfInput local(std::string_view name) const { return DropShelfInput::localFile(fileURL(folder / name)); }
    static DropShelfInput link(const char* address) { return DropShelfInput::remoteReference(QUrl(address)); }

    CaptureBatch capture(const std::vector<DropShelfInput>& inputs) const
    {
        return worker.capture(inputs, CaptureIntake::drop, {});
    }

    bool isReachable(const CaptureBatch& batch, const CaptureItem& item) const
    {
        for (const auto& unreachable : references->unreachableItems(batch))
            if (unreachable.id() == item.id())
                return false;
        return true;
    }

    TemporaryDirectory folder;
    CaptureAccessRecorder access;
    std::shared_ptr<CaptureReferenceStore> references = access.makeStore();
    DropShelfIntakeWorker worker{DropShelfFileAccess::system(), CaptureRoutingPolicy(), references};
};

TEST_F(DropShelfIntakeWorkerTest, FilesAreDescribedAndTheirHashesEqualSha256sum)
{
    struct FileCase {
        std::string name;
        std::string bytes;
        std::string contentType;
    };
    // The large file spans several 1 MiB blocks and ends inside one.
    const std::vector<FileCase> files{
        {"empty.txt", "", "public.plain-text"},
        {"paper.pdf", "%PDF-1.4 not much of a paper", "com.adobe.pdf"},
        {"observations.csv", pseudoRandomBytes((3 << 20) + 17), "public.comma-separated-values-text"},
        {"README", "no extension", "public.data"},
    };
    std::vector<DropShelfInput> inputs;
    for (const auto& file : files) {
        writeFile(folder / file.name, file.bytes);
        inputs.push_back(local(file.name));
    }

    const CaptureBatch batch = capture(inputs);

    ASSERT_EQ(batch.items().size(), files.size());
    for (std::size_t index = 0; index < files.size(); ++index) {
        const auto& file = files[index];
        const auto& item = batch.items()[index];
        SCOPED_TRACE(file.name);
        const std::string expectedHash =
            testing::programOutput({"sha256sum", (folder / file.name).string()}).substr(0, 64);
        EXPECT_EQ(item.sha256(), expectedHash);
        EXPECT_EQ(item.originalName(), file.name);
        EXPECT_EQ(item.byteCount(), std::int64_t(file.bytes.size()));
        EXPECT_EQ(item.contentType(), file.contentType);
        EXPECT_EQ(item.routing(), CaptureRoutingPolicy().proposal(file.name, file.contentType));
        EXPECT_EQ(item.source().kind(), CaptureSource::Kind::localAccessReference);
        EXPECT_FALSE(item.source().remoteURI());
        EXPECT_TRUE(isReachable(batch, item));
    }
    EXPECT_THAT(access.stops(), IsEmpty()) << "a successful capture keeps every file's reference";
}

TEST_F(DropShelfIntakeWorkerTest, FoldersAndSymbolicLinksAreSetAsideWithoutBeingRead)
{
    writeFile(folder / "paper.pdf", "%PDF");
    std::filesystem::create_directory(folder / "Fieldwork");
    std::filesystem::create_symlink(folder / "paper.pdf", folder / "shortcut.pdf");
    std::filesystem::create_symlink(folder / "Fieldwork", folder / "shortcut-folder");
    std::filesystem::create_symlink(folder / "gone.pdf", folder / "dangling.pdf");

    struct ContainerCase {
        std::string name;
        std::optional<std::string> contentType;
        std::string explanation;
        bool reachable;
    };
    const std::vector<ContainerCase> cases{
        {"Fieldwork", "public.folder", "This prototype accepts individual files", true},
        {"shortcut.pdf", std::nullopt, "Symbolic links need manual review", true},
        {"shortcut-folder", std::nullopt, "Symbolic links need manual review", true},
        // Its reference is kept like the others, but nothing is there to reopen.
        {"dangling.pdf", std::nullopt, "Symbolic links need manual review", false},
    };
    std::vector<DropShelfInput> inputs;
    for (const auto& c : cases)
        inputs.push_back(local(c.name));

    const CaptureBatch batch = capture(inputs);

    ASSERT_EQ(batch.items().size(), cases.size());
    for (std::size_t index = 0; index < cases.size(); ++index) {
        const auto& c = cases[index];
        const auto& item = batch.items()[index];
        SCOPED_TRACE(c.name);
        EXPECT_EQ(item.originalName(), c.name);
        EXPECT_EQ(item.byteCount(), 0);
        EXPECT_EQ(item.contentType(), c.contentType);
        EXPECT_FALSE(item.sha256());
        EXPECT_EQ(item.routing(), RoutingProposal(WorkbenchRoute::inbox, 1.0, "type.container", c.explanation));
        EXPECT_FALSE(isReadFailedItem(item));
        EXPECT_EQ(isReachable(batch, item), c.reachable);
    }
    EXPECT_THAT(access.stops(), IsEmpty());
}

TEST_F(DropShelfIntakeWorkerTest, AnItemThatIsBothAFolderAndASymbolicLinkIsAFolder)
{
    DropShelfFileAccess both{[](const QUrl&) {
                                 return DropShelfFileMetadata{QStringLiteral("Odd"), 96, std::nullopt, true, true};
                             },
                             [](const QUrl&, std::stop_token) -> std::string { throw std::logic_error("never read"); }};
    const DropShelfIntakeWorker oddWorker(both, CaptureRoutingPolicy(), references);

    const CaptureBatch batch = oddWorker.capture({local("Odd")}, CaptureIntake::drop, {});

    EXPECT_EQ(batch.items().front().routing().explanation(), "This prototype accepts individual files");
    EXPECT_EQ(batch.items().front().byteCount(), 96);
}

// A FIFO, a device, a socket and the kernel's own files are never read (reading /dev/zero, an
// unconnected FIFO or /proc/self/pagemap, which reports size 0, would never end); they and a
// missing file become read-failed items whose texts name no path.
TEST_F(DropShelfIntakeWorkerTest, ItemsThatCannotBeReadFinishAsReadFailedItems)
{
    ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0600), 0);
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = (folder / "socket").string();
    ASSERT_LT(socketPath.size(), sizeof(address.sun_path));
    socketPath.copy(address.sun_path, socketPath.size());
    ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);

    struct UnreadableCase {
        std::filesystem::path path;
        std::string name;
        std::string explanation;
    };
    const std::vector<UnreadableCase> cases{
        {folder / "pipe", "pipe", "Couldn’t read this item: It isn’t a regular file, so its contents weren’t read."},
        {"/dev/zero", "zero", "Couldn’t read this item: It isn’t a regular file, so its contents weren’t read."},
        {folder / "socket", "socket",
         "Couldn’t read this item: The file couldn’t be opened (No such device or address)."},
        {folder / "missing.pdf", "missing.pdf",
         "Couldn’t read this item: Its details couldn’t be read (No such file or directory)."},
        {"/proc/self/pagemap", "pagemap",
         "Couldn’t read this item: It’s a file the system makes up as it is read, so its contents weren’t read."},
        {"/sys/kernel/uevent_seqnum", "uevent_seqnum",
         "Couldn’t read this item: It’s a file the system makes up as it is read, so its contents weren’t read."},
    };
    std::vector<DropShelfInput> inputs;
    std::vector<std::filesystem::path> paths;
    for (const auto& c : cases) {
        inputs.push_back(DropShelfInput::localFile(fileURL(c.path)));
        paths.push_back(c.path);
    }

    const CaptureBatch batch = capture(inputs);
    ::close(listener);

    ASSERT_EQ(batch.items().size(), cases.size());
    for (std::size_t index = 0; index < cases.size(); ++index) {
        const auto& c = cases[index];
        const auto& item = batch.items()[index];
        SCOPED_TRACE(c.name);
        EXPECT_EQ(item.originalName(), c.name);
        EXPECT_EQ(item.byteCount(), 0);
        EXPECT_FALSE(item.contentType());
        EXPECT_FALSE(item.sha256());
        EXPECT_EQ(item.routing(), RoutingProposal(WorkbenchRoute::inbox, 1.0, "capture.read-failed", c.explanation));
        EXPECT_THAT(item.routing().explanation(), Not(HasSubstr("/")));
        EXPECT_TRUE(isReadFailedItem(item));
        EXPECT_FALSE(isReachable(batch, item)) << "its reference id was never registered";
    }
    EXPECT_THAT(access.stops(), ElementsAreArray(paths)) << "each reference is released as soon as its item fails";
}

TEST_F(DropShelfIntakeWorkerTest, AReadFailedItemWithoutANameIsCalledUnreadableItem)
{
    DropShelfFileAccess failing{
        [](const QUrl&) -> DropShelfFileMetadata { throw std::system_error(EACCES, std::generic_category()); },
        [](const QUrl&, std::stop_token) { return std::string(64, 'a'); }};
    const DropShelfIntakeWorker failingWorker(failing, CaptureRoutingPolicy(), references);

    const CaptureBatch batch =
        failingWorker.capture({DropShelfInput::localFile(QUrl(QStringLiteral("file:///")))}, CaptureIntake::drop, {});

    EXPECT_EQ(batch.items().front().originalName(), "Unreadable item");
    EXPECT_EQ(batch.items().front().routing().explanation(),
              "Couldn’t read this item: Its details couldn’t be read (Permission denied).");
}

struct LinkCase {
    const char* input;
    std::string remoteURI;
    std::string name;
    WorkbenchRoute route;
    double confidence;
    std::string ruleIdentifier;
};

constexpr const char* kRoutedLink = "Link only; route inferred from its name. Nothing was downloaded.";
constexpr const char* kInboxLink = "Link only; no safe route could be inferred. Nothing was downloaded.";

const LinkCase kLinkCases[] = {
    {"https://example.org/data/table.csv", "https://example.org/data/table.csv", "table.csv", WorkbenchRoute::data,
     0.75, "remote.name.extension.data"},
    {"https://example.org/papers/", "https://example.org/papers/", "papers", WorkbenchRoute::inbox, 0.5,
     "remote.name.fallback.unknown"},
    {"https://example.org/photos/cat.PNG?size=2#top", "https://example.org/photos/cat.PNG?size=2#top", "cat.PNG",
     WorkbenchRoute::media, 0.75, "remote.name.type.image"},
    {"http://example.org/a%20study.pdf", "http://example.org/a%20study.pdf", "a study.pdf", WorkbenchRoute::papers,
     0.75, "remote.name.type.document"},
    // No path: the host names the link.
    {"https://example.org", "https://example.org", "example.org", WorkbenchRoute::inbox, 0.5,
     "remote.name.fallback.unknown"},
    {"https://bücher.example/", "https://xn--bcher-kva.example/", "xn--bcher-kva.example", WorkbenchRoute::inbox, 0.5,
     "remote.name.fallback.unknown"},
    // Credentials never enter the batch.
    {"https://reader:secret@example.org/paper.pdf", "https://example.org/paper.pdf", "paper.pdf",
     WorkbenchRoute::papers, 0.75, "remote.name.type.document"},
    {"https://token@example.org/", "https://example.org/", "example.org", WorkbenchRoute::inbox, 0.5,
     "remote.name.fallback.unknown"},
};

TEST_F(DropShelfIntakeWorkerTest, LinksAreNamedAndRoutedByTheirAddressAlone)
{
    std::vector<DropShelfInput> inputs;
    for (const auto& c : kLinkCases)
        inputs.push_back(link(c.input));

    const CaptureBatch batch = capture(inputs);

    ASSERT_EQ(batch.items().size(), std::size(kLinkCases));
    for (std::size_t index = 0; index < std::size(kLinkCases); ++index) {
        const auto& c = kLinkCases[index];
        const auto& item = batch.items()[index];
        SCOPED_TRACE(c.input);
        EXPECT_EQ(item.source().kind(), CaptureSource::Kind::remoteReference);
        EXPECT_EQ(item.source().remoteURI(), c.remoteURI);
        EXPECT_EQ(item.originalName(), c.name);
        EXPECT_EQ(item.byteCount(), 0);
        EXPECT_FALSE(item.contentType());
        EXPECT_FALSE(item.sha256());
        EXPECT_EQ(item.routing(),
                  RoutingProposal(c.route, c.confidence, c.ruleIdentifier,
                                  c.route == WorkbenchRoute::inbox ? kInboxLink : kRoutedLink));
    }
    EXPECT_THAT(access.starts(), IsEmpty()) << "links hold no reference";
}

TEST_F(DropShelfIntakeWorkerTest, ALinkIsNeverFetched)
{
    testing::LoopbackHTTPServer server;
    server.serve("GET", "/observations.csv", testing::CannedReply{200, "a,b\n1,2\n", "text/csv", {}});
    const std::string address = server.baseURL() + "/observations.csv";

    const CaptureBatch batch = capture({link(address.c_str())});

    EXPECT_EQ(batch.items().front().source().remoteURI(), address);
    EXPECT_THAT(server.requests(), IsEmpty());
}

TEST_F(DropShelfIntakeWorkerTest, ARefusedBatchReleasesEveryReferenceItRegistered)
{
    writeFile(folder / "a.pdf", "%PDF");
    writeFile(folder / "b.csv", "x,y");
    std::filesystem::create_directory(folder / "Fieldwork");

    struct RefusalCase {
        const char* link;
        WorkbenchValidationError::Kind kind;
    };
    const RefusalCase cases[] = {
        {"mailto:reader@example.org", WorkbenchValidationError::Kind::invalidSourceReference},
        {"ftp://example.org/data.csv", WorkbenchValidationError::Kind::invalidSourceReference},
        {"https://example.org/%20", WorkbenchValidationError::Kind::invalidCaptureItem},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link);
        CaptureAccessRecorder caseAccess;
        const DropShelfIntakeWorker caseWorker(DropShelfFileAccess::system(), CaptureRoutingPolicy(),
                                               caseAccess.makeStore());

        const auto error = refusal([&] {
            caseWorker.capture({local("a.pdf"), local("Fieldwork"), local("missing.pdf"), link(c.link), local("b.csv")},
                               CaptureIntake::drop, {});
        });

        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind(), c.kind);
        // The missing file's reference went when its item failed; the clean-up takes the rest.
        EXPECT_THAT(caseAccess.stops(),
                    ElementsAre(folder / "missing.pdf", folder / "a.pdf", folder / "Fieldwork", folder / "b.csv"));
        EXPECT_EQ(caseAccess.stops().size(), caseAccess.starts().size());
    }
}

TEST_F(DropShelfIntakeWorkerTest, AMalformedFingerprintRefusesTheBatch)
{
    writeFile(folder / "a.pdf", "%PDF");
    DropShelfFileAccess malformed{DropShelfFileAccess::system().metadata,
                                  [](const QUrl&, std::stop_token) { return std::string("not a digest"); }};
    const DropShelfIntakeWorker malformedWorker(malformed, CaptureRoutingPolicy(), references);

    const auto error = refusal([&] { malformedWorker.capture({local("a.pdf")}, CaptureIntake::drop, {}); });

    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), WorkbenchValidationError::Kind::invalidSHA256);
    EXPECT_THAT(access.stops(), ElementsAre(folder / "a.pdf"));
}

TEST_F(DropShelfIntakeWorkerTest, NoInputsMakeAnEmptyBatch)
{
    const auto error = refusal([&] { capture({}); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), WorkbenchValidationError::Kind::emptyCaptureBatch);
}

TEST_F(DropShelfIntakeWorkerTest, CancellingDuringTheThirdOfFiveHashesReleasesThreeReferences)
{
    std::vector<std::filesystem::path> files;
    std::vector<DropShelfInput> inputs;
    for (int number = 1; number <= 5; ++number) {
        const std::string name = "file-" + std::to_string(number) + ".txt";
        writeFile(folder / name, "content " + std::to_string(number));
        files.push_back(folder / name);
        inputs.push_back(local(name));
    }
    std::stop_source stopSource;
    int hashes = 0;
    const DropShelfFileAccess system = DropShelfFileAccess::system();
    DropShelfFileAccess stopping{system.metadata, [&](const QUrl& url, std::stop_token stopToken) {
                                     if (++hashes == 3)
                                         stopSource.request_stop();
                                     return system.hash(url, std::move(stopToken));
                                 }};
    const DropShelfIntakeWorker stoppingWorker(stopping, CaptureRoutingPolicy(), references);

    EXPECT_THROW(stoppingWorker.capture(inputs, CaptureIntake::drop, stopSource.get_token()), CancellationError);

    EXPECT_THAT(access.starts(), ElementsAre(files[0], files[1], files[2]));
    EXPECT_THAT(access.stops(), ElementsAre(files[2], files[0], files[1]));
}

TEST_F(DropShelfIntakeWorkerTest, TheBatchHoldsOneItemPerInputInOrder)
{
    writeFile(folder / "paper.pdf", "%PDF");
    const auto before = std::chrono::system_clock::now();

    const CaptureBatch batch = worker.capture(
        {local("paper.pdf"), link("https://example.org/a.csv"), local("paper.pdf")}, CaptureIntake::paste, {});

    EXPECT_EQ(batch.schemaVersion(), 1);
    EXPECT_EQ(batch.intake(), CaptureIntake::paste);
    EXPECT_EQ(batch.state(), CaptureState::ready);
    EXPECT_EQ(batch.intent(), CaptureIntent::proposeRoutes);
    EXPECT_FALSE(batch.sourceApplication());
    EXPECT_GE(batch.capturedAt(), before);
    ASSERT_EQ(batch.items().size(), 3U);
    const auto& first = batch.items()[0];
    const auto& third = batch.items()[2];
    EXPECT_EQ(first.originalName(), "paper.pdf");
    EXPECT_EQ(batch.items()[1].originalName(), "a.csv");
    EXPECT_EQ(third.originalName(), "paper.pdf");
    EXPECT_NE(first.id(), third.id());
    EXPECT_NE(first.source().referenceID(), third.source().referenceID());
    EXPECT_EQ(first.sha256(), third.sha256());
}

TEST_F(DropShelfIntakeWorkerTest, RunCapturesOffTheCallingThreadAndPassesCancellationBack)
{
    writeFile(folder / "paper.pdf", "%PDF");
    std::atomic<QThread*> readOn{nullptr};
    const DropShelfFileAccess system = DropShelfFileAccess::system();
    DropShelfFileAccess observed{[&](const QUrl& url) {
                                     readOn = QThread::currentThread();
                                     return system.metadata(url);
                                 },
                                 system.hash};
    const DropShelfIntakeWorker observedWorker(observed, CaptureRoutingPolicy(), references);

    const RunOutcome finished = QCoro::waitFor(runToEnd(observedWorker, {local("paper.pdf")}, {}));
    ASSERT_TRUE(finished.batch);
    EXPECT_EQ(finished.batch->items().size(), 1U);
    EXPECT_NE(readOn.load(), nullptr);
    EXPECT_NE(readOn.load(), QThread::currentThread());

    std::stop_source stopped;
    stopped.request_stop();
    const RunOutcome cancelled = QCoro::waitFor(runToEnd(observedWorker, {local("paper.pdf")}, stopped.get_token()));
    EXPECT_TRUE(cancelled.cancelled);
    EXPECT_FALSE(cancelled.batch);
}

} // namespace
} // namespace quillbrae
