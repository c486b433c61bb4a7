// The main window tells the member of the files the app keeps, above whatever it shows: changes that
// can't be saved and why, chat logs behind, settings set aside and where; each strip closes until its
// cause changes.
#include "app/frame/store_notice_words.hpp"
#include "app/frame/window_registry.hpp"
#include "app/shell/main_window.hpp"
#include "app/tests/app_test_support.hpp"
#include "clientkit/tests/full_disk.hpp"

#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <thread>

namespace velmorin {
namespace {

using Saving = StoreNotices::Saving;
using Logging = StoreNotices::Logging;

// The expected texts are matched whole, so a change of wording has to be made here too. The fields
// choose the sentence: a lost count of 12 adds "12 lines that waited", a count of 1 reads "1
// line", and behind = false turns the opening into "written again". A set-aside file with no
// keptAs gets the "nor set aside" text.
TEST(StoreNoticeWords, EachCauseIsSaidInTheMembersWords) {
    const std::vector<std::pair<Sentence, std::string>> cases{
        {StoreNoticeWords::saving(Saving{.problem = WriteProblem::diskFull}),
         "Changes can't be saved: the disk is full. What was saved before is kept as it was."},
        {StoreNoticeWords::saving(Saving{.problem = WriteProblem::folderUnwritable}),
         "Changes can't be saved: the folder can't be written. What was saved before is kept as it was."},
        {StoreNoticeWords::saving(Saving{.problem = WriteProblem::other, .reason = "Input/output error"}),
         "Changes can't be saved: Input/output error. What was saved before is kept as it was."},
        {StoreNoticeWords::logging(Logging{.problem = WriteProblem::diskFull}),
         "Chat logs are behind: the disk is full. The lines wait, and are written once there is room."},
        {StoreNoticeWords::logging(Logging{.problem = WriteProblem::diskFull, .journalToo = true}),
         "Chat logs are behind: the disk is full. Lines shown now may be lost if Velmorin quits before there "
         "is room."},
        {StoreNoticeWords::logging(
             Logging{.problem = WriteProblem::diskFull, .journalToo = true, .lost = 12}),
         "Chat logs are behind: the disk is full. 12 lines that waited for room couldn't be kept. Lines "
         "shown now "
         "may be lost if Velmorin quits before there is room."},
        {StoreNoticeWords::logging(Logging{.problem = WriteProblem::diskFull, .lost = 1, .behind = false}),
         "Chat logs are written again, but 1 line that waited for room couldn't be kept."},
        {StoreNoticeWords::setAside(
             {.file = "/h/settings.json", .keptAs = "/h/settings.json.damaged-20261225-083000"}),
         "Your settings couldn't be read, so Velmorin started with empty settings. The file was set aside as "
         "/h/settings.json.damaged-20261225-083000."},
        {StoreNoticeWords::setAside({.file = "/h/settings.json"}),
         "Your settings couldn't be read, nor set aside (/h/settings.json). Changes made now won't be "
         "saved."},
    };
    // EXPECT rather than ASSERT, so one wrong sentence doesn't hide the results of those after it.
    for (const auto& [sentence, said] : cases) {
        EXPECT_EQ(sentence.sent(), said);
    }
    // The system's reason and the file's name are pieces of their own, never read as the app's words.
    EXPECT_TRUE(
        StoreNoticeWords::setAside({.file = "/h/s", .keptAs = "/h/s.damaged"}).pieces().at(1).outside);
}

// Opens the main window on a fresh client and reads the notice strips by their object names, so
// renaming storeNoticeText or storeNoticeClose in the window breaks these helpers.
class StoreNoticesInTheWindow : public testing::SessionFixture {
protected:
    // The full-disk test calls this a second time by hand, once defaults points at the file on the
    // full disk, since the registry is built on *defaults.
    void SetUp() override {
        SessionFixture::SetUp();
        client = makeClient();
        windows = std::make_unique<WindowRegistry>(*client, *defaults);
        window = windows->open("main");
    }
    // The registry was built on *client, so it goes first. A second run after a call by hand does
    // no harm: resetting an empty pointer does nothing.
    void TearDown() override {
        windows.reset();
        client.reset();
    }
    // The texts of the strips shown now.
    std::vector<std::string> shown() const {
        std::vector<std::string> texts;
        for (QLabel* label : window->findChildren<QLabel*>("storeNoticeText")) {
            // isVisibleTo asks whether the label would show if the window did, so a closed strip
            // is left out even when the window itself isn't on screen.
            if (label->isVisibleTo(window)) {
                texts.push_back(label->text().toStdString());
            }
        }
        return texts;
    }
    bool showing(const std::string& part) const {
        // Kept in a local because begin and end must come from the same vector; two calls of
        // shown() would give two.
        const auto texts = shown();
        return std::any_of(texts.begin(), texts.end(),
                           [&](const std::string& text) { return text.find(part) != std::string::npos; });
    }
    // Clicks the close button beside the first visible text that holds the part, found through the
    // label's parent. With no match it records a failure, but the test goes on.
    void close(const std::string& part) const {
        for (QLabel* label : window->findChildren<QLabel*>("storeNoticeText")) {
            if (label->isVisibleTo(window) && label->text().toStdString().find(part) != std::string::npos) {
                label->parentWidget()->findChild<QPushButton*>("storeNoticeClose")->click();
                return;
            }
        }
        ADD_FAILURE() << "no strip says " << part;
    }

    // Declared before windows so that it is destroyed after it, the same order as in TearDown.
    std::unique_ptr<ChatClient> client;
    std::unique_ptr<WindowRegistry> windows;
    QWidget* window = nullptr;
};

TEST_F(StoreNoticesInTheWindow, AFailedWriteIsToldAboveTheSignOnFormAndClosesUntilItsCauseChanges) {
    const WriteFailure full{.problem = WriteProblem::diskFull, .code = ENOSPC, .step = "write"};
    // Reported from the writer's thread, as the stores do.
    std::thread([&] {
        StoreNotices::shared().wrote("/home/ada/.config/Velmorin/settings.json", full);
    }).join();
    ASSERT_TRUE(testing::eventually([&] { return showing("Changes can't be saved: the disk is full."); }));
    // Checks that the form still exists beside the strip, not that it is visible.
    EXPECT_NE(window->findChild<QWidget*>("signOnForm"), nullptr);
    close("Changes can't be saved");
    ASSERT_TRUE(testing::eventually([&] { return !showing("Changes can't be saved"); }));
    // The same file and the same cause again: the strip just closed must stay closed.
    StoreNotices::shared().wrote("/home/ada/.config/Velmorin/settings.json", full);
    // A strip that stays away can't be polled for, as the first look would pass at once. The event
    // loop runs for 50 ms to give a wrong one time to appear.
    QTest::qWait(50);
    EXPECT_FALSE(showing("Changes can't be saved"));
    // Same file, but the problem goes from diskFull to folderUnwritable, which brings the strip
    // back although it was closed.
    StoreNotices::shared().wrote(
        "/home/ada/.config/Velmorin/settings.json",
        WriteFailure{.problem = WriteProblem::folderUnwritable, .code = EROFS, .step = "create"});
    ASSERT_TRUE(
        testing::eventually([&] { return showing("Changes can't be saved: the folder can't be written."); }));
    // No failure means the write went through, which ends the trouble before the next notice is
    // tried.
    StoreNotices::shared().wrote("/home/ada/.config/Velmorin/settings.json", std::nullopt);

    StoreNotices::shared().setAsideAtStart(
        {.file = "/home/ada/settings.json", .keptAs = "/home/ada/settings.json.damaged-1"});
    ASSERT_TRUE(testing::eventually(
        [&] { return showing("set aside as") && showing("/home/ada/settings.json.damaged-1"); }));
    // Taken before the close below, while the set-aside strip is still up.
    testing::saveScreenshots(*window, "store_notices");
    close("set aside");
    ASSERT_TRUE(testing::eventually([&] { return !showing("set aside"); }));
}

// One session on a full disk, as the member has it: the settings read as they were, a change made in
// the window's time, the window saying why it isn't saved, and the file whole when the session ends.
TEST_F(StoreNoticesInTheWindow, OnAFullDiskTheSettingsStayWholeAndTheWindowSaysWhy) {
    // Without a disk from inside(), the steps below are left to runInside() and this run ends
    // here.
    const auto disk = testing::FullDisk::inside();
    if (!disk) {
        testing::FullDisk::runInside();
        return;
    }
    // The fixture has already opened a window on its own settings; it is taken down before
    // defaults is replaced.
    TearDown();
    const QString settings = QString::fromStdString(disk->full + "/Velmorin/settings.json");
    // Written while there is still room: the fill has to come after both this and the copy read
    // into before, or there would be no whole file to compare with.
    UserDefaults::atFile(settings)->set("screenName", "Ada");
    const std::string before = testing::FullDisk::contents(settings.toStdString());
    testing::FullDisk::fill(disk->full);
    // Opened only once the disk is full, so the settings are read under that condition, and before
    // SetUp hands them to the registry.
    defaults = UserDefaults::atFile(settings);
    SetUp();
    defaults->set("tour.done", true);
    ASSERT_TRUE(testing::eventually([&] { return showing("Changes can't be saved: the disk is full."); }));
    // The window goes before the settings it was built on. Both are gone before the file is
    // compared, so a write made while closing would be noticed too.
    TearDown();
    defaults.reset();
    EXPECT_EQ(testing::FullDisk::contents(settings.toStdString()), before);
}

} // namespace
} // namespace velmorin
