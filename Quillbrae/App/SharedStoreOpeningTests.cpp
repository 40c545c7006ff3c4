/*
 * Tests SharedStoreOpening::open with the default location redirected into a temporary home. One
 * test checks that data saved in one opening is read back in the next. The other checks that three
 * kinds of unusable file each stop start-up with the expected message and leave every file in the
 * folder byte-identical.
 */
#include "App/SharedStoreOpening.h"

#include "App/SharedSchema.h"
#include "Foundation/BatchEntity.h"
#include "Foundation/DocumentEntity.h"
#include "ResearchEntities/ResearchProject.h"
#include "Store/StoreContext.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace quillbrae {
namespace {

// Points the default store location into a folder of the test's own.
class SharedStoreOpeningTest : public ::testing::Test {
protected:
    // Set before each test so that defaultLocation() resolves under home_. The first test expects
    // that path to be folder()/Quillbrae.sqlite.
    void SetUp() override { qputenv("XDG_DATA_HOME", home_.path().toUtf8()); }
    void TearDown() override { qunsetenv("XDG_DATA_HOME"); }

    QString folder() const { return home_.filePath("Quillbrae"); }
    // Must match the path that defaultLocation() produces under the redirected home, because
    // messages and databasePath are compared against it.
    QString location() const { return folder() + "/Quillbrae.sqlite"; }

    // Every file of the store's folder with its bytes, but for the lock file that start-up takes
    // before it looks at the store.
    std::map<QString, QByteArray> snapshot() const
    {
        // Keyed by file name, so the comparison does not depend on listing order and also catches
        // files that were added or removed. Hidden files are included.
        std::map<QString, QByteArray> files;
        for (const QString& name : QDir(folder()).entryList(QDir::Files | QDir::Hidden)) {
            // Skipped because open creates the lock before it looks at the store, so the lock
            // would always differ between the two snapshots.
            if (name == "Quillbrae.lock")
                continue;
            QFile file(QDir(folder()).filePath(name));
            EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
            files[name] = file.readAll();
        }
        return files;
    }

    QTemporaryDir home_;
};

TEST_F(SharedStoreOpeningTest, OpensTheSharedStoreAtTheDefaultLocation)
{
    {
        SharedStoreOpening opening = SharedStoreOpening::open();
        ASSERT_TRUE(opening.store) << opening.failureMessage.toStdString();
        EXPECT_TRUE(opening.failureMessage.isEmpty());
        EXPECT_EQ(opening.store->databasePath(), location());
        StoreContext context(*opening.store);
        context.insert(std::make_shared<ResearchProject>("Kept"));
        context.save();
    }
    SharedStoreOpening reopened = SharedStoreOpening::open();
    ASSERT_TRUE(reopened.store) << reopened.failureMessage.toStdString();
    StoreContext context(*reopened.store);
    EXPECT_EQ(context.fetchAll<ResearchProject>().at(0)->name(), "Kept");
}

// One unusable case: a label, a function that creates the bad file at the location, and the
// expected start of the message.
struct UnusableStoreCase {
    const char* name;
    std::function<void(const QString& location)> make;
    QString expectedStart;
};

TEST_F(SharedStoreOpeningTest, AStoreItCannotUseStopsStartUpWithAMessageAndIsLeftByteIdentical)
{
    const UnusableStoreCase cases[] = {
        {"a store of a foreign schema",
         [](const QString& location) {
             // Uses the same version string "1.0.0" but only two types, and is expected to be
             // refused with the mismatch message. A matching version alone therefore does not make
             // a store usable.
             ObjectStore foreign(location, {"1.0.0", {&BatchEntity::mapping(), &DocumentEntity::mapping()}});
             StoreContext context(foreign);
             context.insert(std::make_shared<BatchEntity>("Keep me", "", ""));
             context.save();
         },
         "Quillbrae can't start because the data store \""},
        {"a file that is no database",
         [](const QString& location) {
             QFile file(location);
             // A fatal assertion inside a lambda returns only from the lambda, so the loop still
             // goes on to check the open.
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             file.write("my notes\n");
         },
         "Quillbrae can't start because the file \""},
        {"a folder in place of the file", [](const QString& location) { ASSERT_TRUE(QDir().mkpath(location)); },
         "Quillbrae can't start because it couldn't open its data store at \""},
    };
    for (const auto& c : cases) {
        // The folder is wiped and recreated for each case, so no file from an earlier case
        // remains.
        QDir(folder()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folder()));
        c.make(location());
        const auto before = snapshot();

        const SharedStoreOpening opening = SharedStoreOpening::open();
        EXPECT_FALSE(opening.store) << c.name;
        // The message must continue with the full location and a closing quote. This checks that
        // the path was substituted, not only that the prefix matches.
        EXPECT_TRUE(opening.failureMessage.startsWith(c.expectedStart + location() + '"'))
            << c.name << ": " << opening.failureMessage.toStdString();
        EXPECT_EQ(snapshot(), before) << c.name;
    }
}

} // namespace
} // namespace quillbrae
