#include <sys/stat.h>

namespace {

// The app starts the service with its end of a socket pair as descriptor 3.
constexpr int kConnectionDescriptor = 3;
constexpr int kExitWithoutConnection = 64;

bool hasConnection()
{
    struct stat status {};
    return fstat(kConnectionDescriptor, &status) == 0 && S_ISSOCK(status.st_mode);
}

} // namespace

int main()
{
    if (!hasConnection())
        return kExitWithoutConnection;
    return 0;
}
