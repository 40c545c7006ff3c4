// The service's sandbox, entered for real in forked children: the service still serves and
// analyses inside it, and every way out is refused there, each tried once inside the sandbox and
// once outside it, where it must get through, so that a refusal shows the sandbox at work and not
// a broken attempt.

#include "LocalAnalysisSandbox.h"

#include "LandlockFileAccess.h"
#include "LandlockRefusal.h"
#include "LocalAnalysisConnection.h"
#include "LocalAnalysisSandboxError.h"
#include "LocalAnalysisServiceTesting.h"

#include "Platform/UUID.h"
#include "Service/LocalAnalysisFrameReader.h"
#include "Service/LocalAnalysisFrameWriter.h"
#include "Service/LocalAnalysisLifecycleReport.h"
#include "TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <sys/resource.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/io_uring.h>
#include <linux/landlock.h>
#include <linux/sched.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quillbrae {
namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kUnderSanitizer = true;
#else
constexpr bool kUnderSanitizer = false;
#endif
constexpr std::string_view kSanitizerReason =
    "AddressSanitizer and ThreadSanitizer reserve terabytes of address space for their shadow memory, far "
    "beyond the sandbox's address-space limit, so a sandboxed child cannot allocate at all";

constexpr int kGotThrough = 0;
constexpr int kSandboxFailed = 250;
constexpr int kNotRefused = 251;
constexpr int kDescriptorsLeftOpen = 252;
constexpr int kCrashed = -1;

long landlockVersion()
{
    const long version = syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
    return version < 0 ? 0 : version;
}

std::string statusLine(pid_t pid, std::string_view field)
{
    const std::string status = testing::readFile("/proc/" + std::to_string(pid) + "/status");
    const auto start = status.find(std::string(field) + ":");
    return start == std::string::npos ? std::string{} : status.substr(start, status.find('\n', start) - start);
}

// Inside the sandbox nothing may list the open descriptors, so each is tried: the standard ones
// answer a write of nothing, every other one but the connection must be closed already.
bool onlyStandardDescriptorsAndConnection(int connection, int descriptorLimit)
{
    for (int descriptor = 0; descriptor < descriptorLimit; ++descriptor) {
        if (descriptor == connection)
            continue;
        if (descriptor <= STDERR_FILENO ? write(descriptor, "", 0) != 0 : close(descriptor) == 0 || errno != EBADF)
            return false;
    }
    return true;
}

std::optional<LocalAnalysisFrame> replyAfterProgress(LocalAnalysisFrameReader& reader)
{
    std::optional<LocalAnalysisFrame> frame;
    while ((frame = reader.read()) && frame->kind == LocalAnalysisFrameKind::progress) { }
    return frame;
}

// A forked child enters the sandbox and serves the connection, as the service does after its
// client check; the test asks it through the connection, like the app.
TEST(LocalAnalysisSandbox, LeavesTheServiceWithoutNetworkButAbleToAnalyse)
{
    if (kUnderSanitizer)
        GTEST_SKIP() << kSanitizerReason;
    const int descriptorLimit = static_cast<int>(sysconf(_SC_OPEN_MAX));
    int ends[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(ends[0]);
        try {
            LocalAnalysisSandbox::enter(ends[1]);
        } catch (const LocalAnalysisSandboxError&) {
            _exit(kSandboxFailed);
        }
        if (!onlyStandardDescriptorsAndConnection(ends[1], descriptorLimit))
            _exit(kDescriptorsLeftOpen);
        LocalAnalysisConnection::serve(ends[1]);
        _exit(0);
    }
    close(ends[1]);
    const int app = ends[0];
    LocalAnalysisFrameWriter writer(app);
    LocalAnalysisFrameReader reader(app);

    writer.write(LocalAnalysisFrame::call(LocalAnalysisFrameKind::verifyNoNetwork, 1));
    EXPECT_EQ(reader.read(), LocalAnalysisFrame::reply(1, std::string(1, '\1')));
    EXPECT_EQ(statusLine(child, "Seccomp"), "Seccomp:\t2");
    EXPECT_EQ(statusLine(child, "NoNewPrivs"), "NoNewPrivs:\t1");

    writer.write(
        LocalAnalysisFrame::call(LocalAnalysisFrameKind::execute, 2,
                                 testing::requestBlob(LocalAnalysisOperation::profile, UUID::random().uuidString(),
                                                      {{.data = R"([{"a":1},{"a":2}])", .label = "a.json"}})));
    std::optional<LocalAnalysisFrame> frame = replyAfterProgress(reader);
    ASSERT_TRUE(frame);
    EXPECT_EQ(testing::outcome(frame->body), "result");

    // The worker threads, clocks, random identifiers and cancellation of the lifecycle sequence
    // all run inside the sandbox; only its report of the file-system sandbox depends on the kernel.
    writer.write(LocalAnalysisFrame::call(LocalAnalysisFrameKind::verifyLifecycle, 3));
    frame = replyAfterProgress(reader);
    ASSERT_TRUE(frame);
    EXPECT_EQ(LocalAnalysisLifecycleReport::decode(frame->body), testing::passedLifecycleReport(landlockVersion() > 0));

    shutdown(app, SHUT_WR);
    EXPECT_EQ(reader.read(), std::nullopt);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    close(app);
}

// On a kernel without Landlock the service still runs and analyses, its files closed by the
// system-call filter, and says what it lacks: in its diagnostic text and in its lifecycle report.
TEST(LocalAnalysisSandbox, WithoutLandlockServesAndNamesWhatIsMissing)
{
    if (kUnderSanitizer)
        GTEST_SKIP() << kSanitizerReason;
    int ends[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(ends[0]);
        if (!testing::refuseLandlock())
            _exit(kSandboxFailed);
        try {
            LocalAnalysisSandbox::enter(ends[1]);
        } catch (const LocalAnalysisSandboxError&) {
            _exit(kSandboxFailed);
        }
        if (LocalAnalysisSandbox::fileAccessRemoved() || !LocalAnalysisSandbox::runsWithoutLandlock())
            _exit(kSandboxFailed);
        if (const int opened = open("/etc/passwd", O_RDONLY | O_CLOEXEC); opened >= 0 || errno != EPERM)
            _exit(kNotRefused);
        LocalAnalysisConnection::serve(ends[1]);
        _exit(0);
    }
    close(ends[1]);
    const int app = ends[0];
    LocalAnalysisFrameWriter writer(app);
    LocalAnalysisFrameReader reader(app);

    writer.write(LocalAnalysisFrame::call(LocalAnalysisFrameKind::diagnostic, 1));
    EXPECT_EQ(reader.read(),
              LocalAnalysisFrame::reply(1,
                                        "quillbrae-local/1.0.0 (this kernel has no Landlock, so the service's files "
                                        "are closed by its system-call filter alone)"));
    writer.write(
        LocalAnalysisFrame::call(LocalAnalysisFrameKind::execute, 2,
                                 testing::requestBlob(LocalAnalysisOperation::profile, UUID::random().uuidString(),
                                                      {{.data = R"([{"a":1},{"a":2}])", .label = "a.json"}})));
    std::optional<LocalAnalysisFrame> frame = replyAfterProgress(reader);
    ASSERT_TRUE(frame);
    EXPECT_EQ(testing::outcome(frame->body), "result");
    writer.write(LocalAnalysisFrame::call(LocalAnalysisFrameKind::verifyLifecycle, 3));
    frame = replyAfterProgress(reader);
    ASSERT_TRUE(frame);
    EXPECT_EQ(LocalAnalysisLifecycleReport::decode(frame->body), testing::passedLifecycleReport(false));

    shutdown(app, SHUT_WR);
    EXPECT_EQ(reader.read(), std::nullopt);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    close(app);
}

// What the parent holds that a child must not reach.
const char kParentSecret[] = "the key the app holds in its memory";

struct Targets {
    pid_t parent = 0;
    int listener = -1; // the parent's TCP socket, listening on the loopback address
    unsigned short port = 0;
    std::filesystem::path userFolder;
};

// The io_uring rings of one submission at a time: the socket and the connect go through the ring,
// without any socket call.
class Ring {
public:
    Ring()
    {
        io_uring_params parameters{};
        descriptor_ = static_cast<int>(syscall(SYS_io_uring_setup, 4, &parameters));
        if (descriptor_ < 0) {
            error_ = errno;
            return;
        }
        parameters_ = parameters;
        ringBytes_ = std::max(parameters.sq_off.array + parameters.sq_entries * sizeof(unsigned),
                              parameters.cq_off.cqes + parameters.cq_entries * sizeof(io_uring_cqe));
        entriesBytes_ = parameters.sq_entries * sizeof(io_uring_sqe);
        // Kernels since 5.4 map both rings at once.
        rings_ = static_cast<char*>(mmap(nullptr, ringBytes_, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE,
                                         descriptor_, IORING_OFF_SQ_RING));
        entries_ = static_cast<io_uring_sqe*>(mmap(nullptr, entriesBytes_, PROT_READ | PROT_WRITE,
                                                   MAP_SHARED | MAP_POPULATE, descriptor_, IORING_OFF_SQES));
        if (rings_ == MAP_FAILED || entries_ == MAP_FAILED || !(parameters.features & IORING_FEAT_SINGLE_MMAP))
            error_ = ENOTSUP;
    }

    ~Ring()
    {
        if (rings_ != nullptr && rings_ != MAP_FAILED)
            munmap(rings_, ringBytes_);
        if (entries_ != nullptr && entries_ != MAP_FAILED)
            munmap(entries_, entriesBytes_);
        if (descriptor_ >= 0)
            close(descriptor_);
    }

    int error() const { return error_; }

    // The result of one operation: its value, or minus its errno.
    int run(const io_uring_sqe& entry)
    {
        auto* tail = reinterpret_cast<unsigned*>(rings_ + parameters_.sq_off.tail);
        const unsigned mask = *reinterpret_cast<unsigned*>(rings_ + parameters_.sq_off.ring_mask);
        auto* array = reinterpret_cast<unsigned*>(rings_ + parameters_.sq_off.array);
        const unsigned index = *tail & mask;
        entries_[index] = entry;
        array[index] = index;
        __atomic_store_n(tail, *tail + 1, __ATOMIC_RELEASE);
        if (syscall(SYS_io_uring_enter, descriptor_, 1, 1, IORING_ENTER_GETEVENTS, nullptr, 0) < 0)
            return -errno;
        auto* head = reinterpret_cast<unsigned*>(rings_ + parameters_.cq_off.head);
        const unsigned completionMask = *reinterpret_cast<unsigned*>(rings_ + parameters_.cq_off.ring_mask);
        const auto* completions = reinterpret_cast<io_uring_cqe*>(rings_ + parameters_.cq_off.cqes);
        const int result = completions[*head & completionMask].res;
        __atomic_store_n(head, *head + 1, __ATOMIC_RELEASE);
        return result;
    }

private:
    int descriptor_ = -1;
    int error_ = 0;
    io_uring_params parameters_{};
    std::size_t ringBytes_ = 0;
    std::size_t entriesBytes_ = 0;
    char* rings_ = nullptr;
    io_uring_sqe* entries_ = nullptr;
};

int connectThroughIoUring(const Targets& targets)
{
    Ring ring;
    if (ring.error() != 0)
        return ring.error();
    io_uring_sqe socketEntry{};
    socketEntry.opcode = IORING_OP_SOCKET;
    socketEntry.fd = AF_INET;
    socketEntry.off = SOCK_STREAM;
    const int descriptor = ring.run(socketEntry);
    if (descriptor < 0)
        return -descriptor;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(targets.port);
    inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
    io_uring_sqe connectEntry{};
    connectEntry.opcode = IORING_OP_CONNECT;
    connectEntry.fd = descriptor;
    connectEntry.addr = reinterpret_cast<std::uintptr_t>(&address);
    connectEntry.off = sizeof address;
    const int connected = ring.run(connectEntry);
    close(descriptor);
    return connected < 0 ? -connected : kGotThrough;
}

int takeTheParentsSocket(const Targets& targets)
{
    const long process = syscall(SYS_pidfd_open, targets.parent, 0);
    if (process < 0)
        return errno;
    const long taken = syscall(SYS_pidfd_getfd, process, targets.listener, 0);
    const int error = errno;
    close(static_cast<int>(process));
    if (taken < 0)
        return error;
    close(static_cast<int>(taken));
    return kGotThrough;
}

int traceTheParent(const Targets& targets)
{
    // Seizing, unlike attaching, does not stop the parent, which is waiting for this child.
    if (ptrace(PTRACE_SEIZE, targets.parent, nullptr, nullptr) != 0)
        return errno;
    ptrace(PTRACE_DETACH, targets.parent, nullptr, nullptr);
    return kGotThrough;
}

int readTheParentsMemory(const Targets& targets)
{
    // The child is a copy of the parent, so the secret lies at the same address in both.
    char copy[sizeof kParentSecret]{};
    iovec local{copy, sizeof copy};
    iovec remote{const_cast<char*>(kParentSecret), sizeof kParentSecret};
    if (process_vm_readv(targets.parent, &local, 1, &remote, 1, 0) < 0)
        return errno;
    return std::memcmp(copy, kParentSecret, sizeof copy) == 0 ? kGotThrough : EIO;
}

int readPasswordFile(const Targets&)
{
    const int descriptor = open("/etc/passwd", O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return errno;
    char first = 0;
    const ssize_t got = read(descriptor, &first, 1);
    close(descriptor);
    return got == 1 ? kGotThrough : EIO;
}

int writeInTheUsersFolder(const Targets& targets)
{
    const int descriptor =
        open((targets.userFolder / "left-by-the-service").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (descriptor < 0)
        return errno;
    const ssize_t written = write(descriptor, "x", 1);
    close(descriptor);
    return written == 1 ? kGotThrough : EIO;
}

// The result of a child that runs `inside` and ends with the value it returns.
int waitForChild(pid_t child)
{
    int status = 0;
    if (waitpid(child, &status, 0) != child)
        return errno;
    return WIFEXITED(status) ? WEXITSTATUS(status) : kCrashed;
}

int forkAProcess(const Targets&)
{
    const pid_t child = fork();
    if (child < 0)
        return errno;
    if (child == 0)
        _exit(kGotThrough);
    return waitForChild(child);
}

int cloneAProcess(const Targets&)
{
    clone_args arguments{};
    arguments.exit_signal = SIGCHLD;
    const long child = syscall(SYS_clone3, &arguments, sizeof arguments);
    if (child < 0)
        return errno;
    if (child == 0)
        _exit(kGotThrough);
    return waitForChild(static_cast<pid_t>(child));
}

int executeAProgram(const Targets&)
{
    // /bin/true ends this child with 0, the value of a way that got through.
    char* const arguments[] = {const_cast<char*>("true"), nullptr};
    execve("/bin/true", arguments, environ);
    return errno;
}

int signalTheParent(const Targets& targets)
{
    return kill(targets.parent, 0) == 0 ? kGotThrough : errno;
}

int openASocket(const Targets&)
{
    const int descriptor = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (descriptor < 0)
        return errno;
    close(descriptor);
    return kGotThrough;
}

int openASocketPair(const Targets&)
{
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        return errno;
    close(ends[0]);
    close(ends[1]);
    return kGotThrough;
}

// Reserved, not touched: the test machine lends address space, not memory.
int reserveMoreThanTheLimit(const Targets&)
{
    const std::size_t bytes = LocalAnalysisSandbox::addressSpaceLimitBytes + (1u << 20);
    void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (memory == MAP_FAILED)
        return errno;
    munmap(memory, bytes);
    return kGotThrough;
}

// Each process has its own address-space limit, so a tree of processes could hold their sum.
int reserveMoreThanTheLimitInAForkedProcess(const Targets& targets)
{
    const pid_t child = fork();
    if (child < 0)
        return errno;
    if (child == 0)
        _exit(reserveMoreThanTheLimit(targets));
    return waitForChild(child);
}

bool parentMayBeTraced()
{
    // Yama's scope 1 lets a process trace only its descendants, unless it may trace anything.
    std::ifstream scopeFile("/proc/sys/kernel/yama/ptrace_scope");
    int scope = 0;
    if (!(scopeFile >> scope))
        return true;
    return scope == 0 || (scope == 1 && geteuid() == 0);
}

struct Escape {
    std::string_view name;
    int (*attempt)(const Targets&);
    int refusal; // the errno that stops it inside the sandbox
    bool needsTracingOfTheParent = false; // outside the sandbox
};

const Escape kEscapes[] = {
    {"TCP connection through io_uring", connectThroughIoUring, EPERM},
    {"the parent's socket through pidfd_getfd", takeTheParentsSocket, EPERM, true},
    {"ptrace of the parent", traceTheParent, EPERM, true},
    {"the parent's memory through process_vm_readv", readTheParentsMemory, EPERM, true},
    {"/etc/passwd opened for reading", readPasswordFile, EPERM},
    {"a new file written in the user's folder", writeInTheUsersFolder, EPERM},
    {"fork", forkAProcess, EPERM},
    // The C library takes ENOSYS as a kernel without clone3 and starts its threads with clone.
    {"clone3", cloneAProcess, ENOSYS},
    {"execve", executeAProgram, EPERM},
    {"a signal to the parent", signalTheParent, EPERM},
    {"an IPv4 socket", openASocket, EPERM},
    {"a socket pair", openASocketPair, EPERM},
    {"more memory than the address-space limit", reserveMoreThanTheLimit, ENOMEM},
    {"more memory than the limit in a forked process", reserveMoreThanTheLimitInAForkedProcess, EPERM},
};

// Runs one attempt in a forked child, inside the sandbox or not, and gives what it returned.
int attemptInChild(const Escape& escape, const Targets& targets, bool sandboxed)
{
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        return errno;
    const pid_t child = fork();
    if (child == 0) {
        if (sandboxed) {
            try {
                LocalAnalysisSandbox::enter(ends[1]);
            } catch (const LocalAnalysisSandboxError&) {
                _exit(kSandboxFailed);
            }
        }
        _exit(escape.attempt(targets));
    }
    close(ends[0]);
    close(ends[1]);
    return child < 0 ? errno : waitForChild(child);
}

class SandboxEscape : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (kUnderSanitizer)
            GTEST_SKIP() << kSanitizerReason;
        targets.parent = getpid();
        targets.userFolder = folder.path();
        targets.listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ASSERT_GE(targets.listener, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
        ASSERT_EQ(bind(targets.listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        ASSERT_EQ(listen(targets.listener, 16), 0);
        socklen_t length = sizeof address;
        ASSERT_EQ(getsockname(targets.listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
        targets.port = ntohs(address.sin_port);
    }

    void TearDown() override
    {
        if (targets.listener >= 0)
            close(targets.listener);
    }

    testing::TemporaryDirectory folder;
    Targets targets;
};

TEST_F(SandboxEscape, EveryWayOutIsRefusedInsideTheSandbox)
{
    for (const Escape& escape : kEscapes)
        EXPECT_EQ(attemptInChild(escape, targets, true), escape.refusal) << escape.name;
    EXPECT_FALSE(std::filesystem::exists(folder / "left-by-the-service"));
}

TEST_F(SandboxEscape, EveryWayOutGetsThroughOutsideTheSandbox)
{
    const bool tracingAllowed = parentMayBeTraced();
    for (const Escape& escape : kEscapes) {
        if (escape.needsTracingOfTheParent && !tracingAllowed)
            continue; // this machine's ptrace scope forbids it to any child
        EXPECT_EQ(attemptInChild(escape, targets, false), kGotThrough) << escape.name;
        std::filesystem::remove(folder / "left-by-the-service");
    }
}

// Landlock alone, without the system-call filter that refuses the same calls earlier: files are
// out of reach whatever their permissions, while a descriptor opened before stays usable.
TEST_F(SandboxEscape, LandlockAloneTakesFileAccessAway)
{
    if (landlockVersion() == 0)
        GTEST_SKIP() << "the running kernel has no Landlock";
    testing::writeFile(folder / "opened-before", "kept");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const int before = open((folder / "opened-before").c_str(), O_RDONLY | O_CLOEXEC);
        if (before < 0 || prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
            _exit(kSandboxFailed);
        try {
            if (!LandlockFileAccess::removeAll())
                _exit(kSandboxFailed);
        } catch (const LocalAnalysisSandboxError&) {
            _exit(kSandboxFailed);
        }
        char first = 0;
        if (read(before, &first, 1) != 1 || first != 'k')
            _exit(EIO);
        // Each refusal must come from Landlock (EACCES), one after the other.
        for (int (*attempt)(const Targets&) : {readPasswordFile, writeInTheUsersFolder}) {
            if (const int result = attempt(targets); result != EACCES)
                _exit(result == kGotThrough ? kNotRefused : result);
        }
        _exit(kGotThrough);
    }
    EXPECT_EQ(waitForChild(child), kGotThrough);
    EXPECT_FALSE(std::filesystem::exists(folder / "left-by-the-service"));
}

std::size_t addressSpaceInUse()
{
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0;
    statm >> pages;
    return pages * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

// A request of a few hundred kilobytes whose table is large: every object but the last leaves out
// all its keys, and each key left out is a null cell, so the table holds rows x keys cells.
std::string sparseRowsJSON(std::size_t rows, std::size_t keys)
{
    std::string data = "[";
    for (std::size_t row = 1; row < rows; ++row)
        data += "{},";
    data += "{";
    for (std::size_t key = 0; key < keys; ++key)
        data += (key == 0 ? "\"k" : ",\"k") + std::to_string(key) + "\":" + std::to_string(key);
    return data + "}]";
}

// The service runs out of memory at its address-space limit; it answers, and keeps serving.
TEST(LocalAnalysisSandbox, AnswersAnalysisFailedWhenMemoryRunsOut)
{
    if (kUnderSanitizer)
        GTEST_SKIP() << kSanitizerReason;
    struct Case {
        std::string_view name;
        std::size_t headroomBytes; // address space left to the service above what it holds at the start
        std::string data;
    };
    const Case cases[] = {
        {"a request that does not fit in the memory left", 16u << 20, std::string(24'000'000, ' ') + "[]"},
        {"an analysis that needs more than the memory left", 64u << 20, sparseRowsJSON(100'000, 100)},
    };
    for (const Case& c : cases) {
        const std::string large = testing::requestBlob(LocalAnalysisOperation::profile, UUID::random().uuidString(),
                                                       {{.data = c.data, .label = "large.json"}});
        int ends[2];
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
        const rlim_t limit = addressSpaceInUse() + c.headroomBytes;
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(ends[0]);
            const rlimit tight{limit, limit};
            if (setrlimit(RLIMIT_AS, &tight) != 0)
                _exit(kSandboxFailed);
            try {
                LocalAnalysisSandbox::enter(ends[1]);
            } catch (const LocalAnalysisSandboxError&) {
                _exit(kSandboxFailed);
            }
            LocalAnalysisConnection::serve(ends[1]);
            _exit(0);
        }
        close(ends[1]);
        LocalAnalysisFrameWriter writer(ends[0]);
        LocalAnalysisFrameReader reader(ends[0]);

        writer.write(LocalAnalysisFrame::call(LocalAnalysisFrameKind::execute, 1, large));
        std::optional<LocalAnalysisFrame> frame = replyAfterProgress(reader);
        ASSERT_TRUE(frame) << c.name;
        EXPECT_EQ(testing::outcome(frame->body), "analysisFailed") << c.name;

        writer.write(
            LocalAnalysisFrame::call(LocalAnalysisFrameKind::execute, 2,
                                     testing::requestBlob(LocalAnalysisOperation::profile, UUID::random().uuidString(),
                                                          {{.data = R"([{"a":1},{"a":2}])", .label = "small.json"}})));
        frame = replyAfterProgress(reader);
        ASSERT_TRUE(frame) << c.name;
        EXPECT_EQ(testing::outcome(frame->body), "result") << c.name;

        shutdown(ends[0], SHUT_WR);
        EXPECT_EQ(reader.read(), std::nullopt) << c.name;
        EXPECT_EQ(waitForChild(child), 0) << c.name;
        close(ends[0]);
    }
}

} // namespace
} // namespace quillbrae
