/*
 * Tests for DataFolderLock. Holding a lock creates its folder with mode 0700 and its file with
 * mode 0600. A second lock on the same path fails with inUse until the first is destroyed, and the
 * file is left in place afterwards. A symbolic link put where the lock file should be is refused
 * with cannotOpen, and the file it points to is left unchanged.
 */
#include "Store/DataFolderLock.h"

#include "Store/ObjectStoreError.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <sys/stat.h>

namespace quillbrae {
namespace {

// Builds a lock in a scope that ends on return, so a successful lock is dropped at once; returns
// nullopt on success, otherwise the kind of the ObjectStoreError thrown.
std::optional<ObjectStoreError::Kind> lockFailure(const QString& path)
{
    try {
        DataFolderLock lock(path);
        return std::nullopt;
    } catch (const ObjectStoreError& error) {
        return error.kind();
    }
}

TEST(DataFolderLock, MakesAPrivateFolderAndFileAndAdmitsOneHolderAtATime)
{
    QTemporaryDir home;
    const QString path = home.filePath("data/Quillbrae/Quillbrae.lock");
    {
        DataFolderLock held(path);
        struct stat status { };
        ASSERT_EQ(::stat(home.filePath("data/Quillbrae").toUtf8().constData(), &status), 0);
        // Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the
        // file-type bits of st_mode.
        EXPECT_EQ(status.st_mode & 07777, 0700u);
        ASSERT_EQ(::stat(path.toUtf8().constData(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, 0600u);

        EXPECT_EQ(lockFailure(path), ObjectStoreError::Kind::inUse);
    }
    EXPECT_EQ(lockFailure(path), std::nullopt) << "released with its holder";
    EXPECT_TRUE(QFile::exists(path)) << "the file stays for the next holder";
}

TEST(DataFolderLock, ALinkInPlaceOfTheFileIsNotFollowed)
{
    QTemporaryDir home;
    const QString target = home.filePath("elsewhere");
    {
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("the user's");
    }
    ASSERT_TRUE(QFile::link(target, home.filePath("Quillbrae.lock")));

    // The link lies directly in the temporary folder, so the folder already exists and only the
    // link decides the outcome.
    EXPECT_EQ(lockFailure(home.filePath("Quillbrae.lock")), ObjectStoreError::Kind::cannotOpen);
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "the user's");
}

} // namespace
} // namespace quillbrae
