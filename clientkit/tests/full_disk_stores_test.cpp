// One session of each store on a full disk: what it held before stays byte for byte, the member is told
// once that changes can't be saved, and the first write after room is made saves them.
#include "clientkit/e2e/store/e2e_owners.hpp"
#include "clientkit/e2e/store/private_files.hpp"
#include "clientkit/keychain/keychain.hpp"
#include "clientkit/outside/networks.hpp"
#include "clientkit/platform/store_notices.hpp"
#include "clientkit/platform/user_defaults.hpp"
#include "clientkit/tests/eventually.hpp"
#include "clientkit/tests/full_disk.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace velmorin {
namespace {

namespace fs = std::filesystem;
using testing::FullDisk;

TEST(FullDiskStores, EachStoreKeepsItsFileWholeAndTheMemberIsToldOnce) {
    const auto disk = FullDisk::inside();
    if (!disk) {
        FullDisk::runInside();
        return;
    }
    const std::string settings = disk->full + "/config/Velmorin/settings.json";
    const fs::path keys = disk->full + "/e2e/ada.device";
    {
        auto defaults = UserDefaults::atFile(QString::fromStdString(settings));
        defaults->set("accounts", std::vector<std::string>{"ada", "grace"});
        defaults->set("tour.done", true);
        Networks networks(*defaults, NetworkServices{});
        networks.setAimEnabled(true);
    }
    PrivateFiles::makeFolder(keys.parent_path());
    PrivateFiles::write(keys, std::vector<uint8_t>(2'000, 7));
    const std::string settingsBefore = FullDisk::contents(settings);
    const std::string keysBefore = FullDisk::contents(keys);
    ASSERT_NE(settingsBefore.find("grace"), std::string::npos);
    ASSERT_FALSE(StoreNotices::shared().saving());

    FullDisk::fill(disk->full);
    int told = 0;
    QObject::connect(&StoreNotices::shared(), &StoreNotices::changed, [&told] { ++told; });
    // A session of the settings: read as they were, changed several times, ended.
    {
        auto defaults = UserDefaults::atFile(QString::fromStdString(settings));
        EXPECT_EQ(defaults->strings("accounts"), (std::vector<std::string>{"ada", "grace"}));
        Networks networks(*defaults, NetworkServices{});
        EXPECT_TRUE(networks.aimEnabled());
        networks.setAimEnabled(false);
        defaults->remove("accounts");
        defaults->set("skins.chosen", std::string(20'000, 's'));
        EXPECT_FALSE(defaults->contains("accounts"));
    }
    EXPECT_EQ(FullDisk::contents(settings), settingsBefore);
    EXPECT_THROW(PrivateFiles::write(keys, std::vector<uint8_t>(4'000, 9)), std::system_error);
    EXPECT_EQ(FullDisk::contents(keys), keysBefore);
    EXPECT_EQ(StoreNotices::shared().saving(), StoreNotices::Saving{.problem = WriteProblem::diskFull});
    EXPECT_EQ(told, 1);
    for (const auto& entry : fs::recursive_directory_iterator(disk->full)) {
        EXPECT_EQ(entry.path().filename().string().find(std::string(FileReplacement::asideWord)),
                  std::string::npos)
            << entry.path();
    }

    // The next start reads what was there; with room, its first change saves, and the notice ends.
    FullDisk::makeRoom(disk->full);
    auto defaults = UserDefaults::atFile(QString::fromStdString(settings));
    EXPECT_EQ(defaults->strings("accounts"), (std::vector<std::string>{"ada", "grace"}));
    defaults->set("tour.done", false);
    PrivateFiles::write(keys, std::vector<uint8_t>(4'000, 9));
    EXPECT_FALSE(StoreNotices::shared().saving());
    EXPECT_EQ(UserDefaults::atFile(QString::fromStdString(settings))->flag("tour.done"), false);
    EXPECT_EQ(UserDefaults::atFile(QString::fromStdString(settings))->flag(Networks::Keys::aimEnabled), true);
}

// What was set while the disk was full reaches the file once room comes back, with no further change.
TEST(FullDiskStores, SettingsSetWhileTheDiskWasFullAreSavedWhenRoomComesBack) {
    const auto disk = FullDisk::inside();
    if (!disk) {
        FullDisk::runInside();
        return;
    }
    const std::string settings = disk->full + "/config/Velmorin/settings.json";
    auto defaults = UserDefaults::atFile(QString::fromStdString(settings));
    defaults->set("tour.done", false);
    FullDisk::fill(disk->full);
    defaults->set("tour.done", true);
    defaults->set("skins.chosen", std::string(20'000, 's'));
    ASSERT_EQ(UserDefaults::atFile(QString::fromStdString(settings))->flag("tour.done"), false);
    ASSERT_TRUE(StoreNotices::shared().saving());

    FullDisk::makeRoom(disk->full);
    EXPECT_TRUE(testing::eventually(
        [&] { return UserDefaults::atFile(QString::fromStdString(settings))->flag("tour.done") == true; },
        30'000));
    EXPECT_TRUE(testing::eventually([] { return !StoreNotices::shared().saving(); }));
}

// A sign-on's claim of an encryption store on a full disk isn't recorded, and says why; once there is
// room the record is written with no further sign-on, and the notice ends.
TEST(FullDiskStores, AnEncryptionStoreClaimedWhileTheDiskWasFullIsRecordedWhenRoomComesBack) {
    const auto disk = FullDisk::inside();
    if (!disk) {
        FullDisk::runInside();
        return;
    }
    const auto keychain = makeMemoryKeychain();
    const E2EVault vault(disk->full + "/E2E", "Velmorin E2E test", *keychain);
    const fs::path owners = vault.folder() / "owners.json";
    ASSERT_EQ(E2EOwners::claim(vault, 7, "h", {.typed = "ada@h"}), std::nullopt);
    const std::string before = FullDisk::contents(owners);

    FullDisk::fill(disk->full);
    EXPECT_THROW(E2EOwners::claim(vault, 8, "h", {.typed = "grace@h"}), std::system_error);
    EXPECT_EQ(FullDisk::contents(owners), before);
    ASSERT_EQ(StoreNotices::shared().saving(), StoreNotices::Saving{.problem = WriteProblem::diskFull});

    FullDisk::makeRoom(disk->full);
    EXPECT_TRUE(testing::eventually(
        [&] { return FullDisk::contents(owners).find("grace@h") != std::string::npos; }, 30'000));
    EXPECT_TRUE(testing::eventually([] { return !StoreNotices::shared().saving(); }));
    // The next sign-on under the name finds it recorded: the store is the claim's.
    EXPECT_EQ(E2EOwners::claim(vault, 8, "h", {.typed = "grace@h"}), std::nullopt);
    EXPECT_NE(FullDisk::contents(owners).find("ada@h"), std::string::npos);
}

} // namespace
} // namespace velmorin
