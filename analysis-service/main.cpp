#include "LocalAnalysisClientCheck.h"
#include "LocalAnalysisConnection.h"
#include "LocalAnalysisSandbox.h"
#include "LocalAnalysisSandboxError.h"

#include <new>

#include <sys/stat.h>

namespace {

// The app starts the service with its end of a socket pair as descriptor 3.
constexpr int kConnectionDescriptor = 3;
constexpr int kExitWithoutConnection = 64; // EX_USAGE
constexpr int kExitRefusedPeer = 77; // EX_NOPERM
constexpr int kExitWithoutSandbox = 71; // EX_OSERR
constexpr int kExitOutOfMemory = 70; // EX_SOFTWARE

bool hasConnection()
{
    struct stat status { };
    return fstat(kConnectionDescriptor, &status) == 0 && S_ISSOCK(status.st_mode);
}

} // namespace

// One process per call of the app: check the peer before reading a byte, confine the process,
// serve the connection until the app closes it, and end. A refused peer gets no answer at all:
// the connection simply closes when the process exits.
int main()
{
    using namespace quillbrae;
    if (!hasConnection())
        return kExitWithoutConnection;
    if (!LocalAnalysisClientCheck::acceptConnection(kConnectionDescriptor))
        return kExitRefusedPeer;
    try {
        LocalAnalysisSandbox::enter(kConnectionDescriptor);
    } catch (const LocalAnalysisSandboxError&) {
        // Without its sandbox the service does not serve; the app sees the connection close.
        return kExitWithoutSandbox;
    }
    try {
        LocalAnalysisConnection::serve(kConnectionDescriptor);
    } catch (const std::bad_alloc&) {
        // Calls that meet a full address space are answered as failed analyses; only the
        // connection's own upkeep is left to fail here, and the service ends instead of aborting.
        return kExitOutOfMemory;
    }
    return 0;
}
