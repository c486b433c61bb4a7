#include "clientkit/platform/file_replacement.hpp"
#include "clientkit/platform/store_notices.hpp"
#include "clientkit/tests/full_disk.hpp"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

namespace velmorin {
namespace {

namespace fs = std::filesystem;
using testing::FullDisk;

// What the writer left in the folder besides the file: never a temporary.
std::vector<std::string> leftovers(const fs::path& folder, const std::string& of) {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(of + std::string(FileReplacement::asideWord))) {
            found.push_back(name);
        }
    }
    return found;
}

TEST(FileReplacement, ReplacesTheFileWholeAndForTheMemberAlone) {
    QTemporaryDir dir;
    const fs::path file = dir.filePath("settings.json").toStdString();
    ASSERT_FALSE(FileReplacement::replace(file, "first"));
    ASSERT_FALSE(FileReplacement::replace(file, std::string(100'000, 'z')));
    EXPECT_EQ(FullDisk::contents(file), std::string(100'000, 'z'));
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_TRUE(leftovers(dir.path().toStdString(), "settings.json").empty());
}

// A file the member keeps as a link (to a folder of dotfiles, through a relative link and an absolute
// one) stays a link, and the file it names gets the new bytes.
TEST(FileReplacement, ALinkStaysALinkAndTheFileItNamesIsReplaced) {
    QTemporaryDir dir;
    const fs::path root = dir.path().toStdString();
    fs::create_directories(root / "dotfiles");
    const fs::path kept = root / "dotfiles" / "velmorin.json";
    ASSERT_FALSE(FileReplacement::replace(kept, "old"));
    fs::create_directories(root / "config");
    fs::create_symlink("../middle.json", root / "config" / "settings.json");
    fs::create_symlink(kept, root / "middle.json");

    const fs::path file = root / "config" / "settings.json";
    ASSERT_FALSE(FileReplacement::replace(file, "new"));
    EXPECT_TRUE(fs::is_symlink(file));
    EXPECT_TRUE(fs::is_symlink(root / "middle.json"));
    EXPECT_EQ(FullDisk::contents(kept), "new");
    EXPECT_TRUE(leftovers(root / "dotfiles", "velmorin.json").empty());
    EXPECT_TRUE(leftovers(root / "config", "settings.json").empty());
}

// A folder where the file belongs is left as it was, and so is what it holds.
TEST(FileReplacement, AFolderInTheFilesPlaceStaysAndTheFailureSaysWhy) {
    QTemporaryDir dir;
    const fs::path file = dir.filePath("settings.json").toStdString();
    fs::create_directories(file / "inside");
    const auto failure = FileReplacement::replace(file, "{}");
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->problem, WriteProblem::other);
    EXPECT_EQ(failure->step, "replace");
    EXPECT_EQ(failure->code, EISDIR);
    EXPECT_TRUE(fs::is_directory(file / "inside"));
    EXPECT_TRUE(leftovers(dir.path().toStdString(), "settings.json").empty());
    EXPECT_EQ(StoreNotices::shared().saving(),
              (StoreNotices::Saving{.problem = WriteProblem::other, .reason = "Is a directory"}));
}

// A full disk (short writes, then ENOSPC) and a folder that can't be written: the old file stays byte for
// byte, the temporary goes, the failure names the cause, and the member is told once until a write of
// the file succeeds again.
TEST(FileReplacement, OnAFullDiskOrAFolderThatCantBeWrittenTheOldFileStaysWhole) {
    const auto disk = FullDisk::inside();
    if (!disk) {
        FullDisk::runInside();
        return;
    }
    const fs::path file = disk->full + "/settings.json";
    const std::string old = R"({"accounts": ["ada"], "tour.done": true})";
    ASSERT_FALSE(FileReplacement::replace(file, old));
    FullDisk::fill(disk->full);
    int told = 0;
    QObject::connect(&StoreNotices::shared(), &StoreNotices::changed, [&told] { ++told; });
    for (const std::size_t size : {std::size_t{10}, std::size_t{300'000}}) {
        const auto failure = FileReplacement::replace(file, std::string(size, 'n'));
        ASSERT_TRUE(failure) << size;
        EXPECT_EQ(failure->problem, WriteProblem::diskFull) << failure->describe(file);
        EXPECT_EQ(FullDisk::contents(file), old);
        EXPECT_TRUE(leftovers(disk->full, "settings.json").empty());
    }
    EXPECT_EQ(StoreNotices::shared().saving(), StoreNotices::Saving{.problem = WriteProblem::diskFull});
    EXPECT_EQ(told, 1);

    // Closed, it stays closed while the cause is the same; another cause comes up again.
    StoreNotices::shared().dismiss(StoreNotices::Kind::saving);
    ASSERT_TRUE(FileReplacement::replace(file, "x"));
    EXPECT_FALSE(StoreNotices::shared().saving());
    const auto readOnly = FileReplacement::replace(disk->readOnly + "/settings.json", "{}");
    ASSERT_TRUE(readOnly);
    EXPECT_EQ(readOnly->problem, WriteProblem::folderUnwritable);
    EXPECT_EQ(StoreNotices::shared().saving(),
              StoreNotices::Saving{.problem = WriteProblem::folderUnwritable});

    // Once both files are written (or the one that can't be is let go), the notice ends.
    FullDisk::makeRoom(disk->full);
    ASSERT_FALSE(FileReplacement::replace(file, "{}"));
    EXPECT_TRUE(StoreNotices::shared().saving());
    StoreNotices::shared().wrote(disk->readOnly + "/settings.json", std::nullopt);
    EXPECT_FALSE(StoreNotices::shared().saving());
    EXPECT_EQ(FullDisk::contents(file), "{}");
}

} // namespace
} // namespace velmorin
