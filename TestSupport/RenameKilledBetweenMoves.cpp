// Renames the accepted files of the one batch in the app's store at the path it is given, as the
// rename sheet does, with its records of case-only renames in the folder it is given; but once
// the first file has moved it prints "moved" on a line of its own and waits, before the second
// move, to be killed. For the test of a rename cut short between two moves.

#include "App/SharedSchema.h"
#include "Foundation/BatchEntity.h"
#include "LibraryFiles/RenameCoordinator.h"
#include "Store/ObjectStore.h"
#include "Store/StoreContext.h"
#include "TaskWaiting.h"

#include <QCoreApplication>

#include <unistd.h>

#include <cstdio>
#include <exception>

namespace {

class StoppingFileOperations final : public quillbrae::SystemFileOperations {
public:
    void renameAtNoReplace(int fromDirectory, const std::string& from, int toDirectory, const std::string& to) override
    {
        if (moves_++ == 1) {
            std::puts("moved");
            std::fflush(stdout);
            for (;;)
                ::pause();
        }
        SystemFileOperations::renameAtNoReplace(fromDirectory, from, toDirectory, to);
    }

private:
    int moves_ = 0;
};

} // namespace

int main(int argc, char** argv)
{
    using namespace quillbrae;
    if (argc != 3) {
        std::fprintf(stderr, "usage: RenameKilledBetweenMoves <store path> <pending operations folder>\n");
        return 2;
    }
    // The coordinator moves the files on a pool thread and comes back to this one.
    QCoreApplication application(argc, argv);
    try {
        ObjectStore store(QString::fromLocal8Bit(argv[1]), sharedSchema());
        StoreContext context(store);
        StoppingFileOperations operations;
        RenameCoordinator coordinator(operations, argv[2]);
        testing::waitForTask(
            coordinator.renameInPlace(context.fetchAll<BatchEntity>().at(0), NamingTemplate::authorTitleYear, context));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "RenameKilledBetweenMoves: %s\n", error.what());
        return 1;
    }
    std::fprintf(stderr, "RenameKilledBetweenMoves: the rename ended without a second move\n");
    return 1;
}
