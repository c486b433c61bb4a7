// The encryption views on a real session signed on to the loopback server, with a scripted encryption
// link beneath it: the lock settles with the session, approvals and the backup phrase reach the main
// window from the session's own lists, and restoring goes through the session.
//
// This file uses the session tests' fixture (and its `eventually`); the widgets application comes
// from the other files of the program.
#include "app/encryption/backup_phrase_sheet.hpp"
#include "app/encryption/e2e_lock_button.hpp"
#include "app/encryption/history_prompts.hpp"
#include "app/encryption/history_settings_section.hpp"
#include "app/encryption/restore_history_sheet.hpp"
#include "app/frame/keyboard_focus.hpp"
#include "app/frame/window_registry.hpp"
#include "app/im/im_window.hpp"
#include "app/shell/chat_log_settings_pane.hpp"
#include "app/shell/main_window.hpp"
#include "app/shell/session_models.hpp"
#include "app/widgets/desktop/secret_clipboard.hpp"
#include "clientkit/e2e/history/e2e_history_crypto.hpp"
#include "clientkit/session/models/encryption.hpp"
#include "clientkit/tests/e2e_session/scripted_encryption.hpp"

#include <QHBoxLayout>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

namespace velmorin::testing {
// screenshots/ under the build folder (<program>_screenshot_folder.cpp).
QString screenshotFolder();
} // namespace velmorin::testing

namespace velmorin {
namespace {

using testing::eventually;

class EncryptionViewsOnASession : public testing::ScriptedEncryptionTest {};

TEST_F(EncryptionViewsOnASession, TheLockAppearsWhenTheStatusSettles) {
    // The link files statuses by account number, so this has to match the key used in statuses[7]
    // below.
    link().fetchedNumber = 7;
    QWidget strip;
    auto* row = new QHBoxLayout(&strip);
    auto* lock = new E2ELockButton(encryption(), "Grace", &strip);
    row->addWidget(lock);
    strip.show();
    // Coming on screen asked for Grace's keys; nothing is known of her devices yet.
    EXPECT_EQ(link().checked, std::vector<std::string>{"Grace"});
    EXPECT_TRUE(lock->button().isHidden());

    link().statuses[7] = E2EStatus::encrypted;
    // Writing the link's map tells the view nothing; raising the generation makes the lock read
    // the status again. The expectations that follow don't wait, so the lock has to update within
    // this call.
    encryption().raiseGeneration();
    EXPECT_FALSE(lock->button().isHidden());
    EXPECT_EQ(lock->button().toolTip(), "Encrypted end to end");
    link().statuses[7] = E2EStatus::plain;
    encryption().raiseGeneration();
    EXPECT_EQ(lock->button().toolTip(), "Not encrypted");
}

// Adds a shown main window to the signed-on session, so that alerts and sheets raised by the
// session have a window to appear on.
class OnTheMainWindow : public EncryptionViewsOnASession {
protected:
    void SetUp() override {
        // The base comes first: the registry and the main window are built on its client and
        // defaults.
        EncryptionViewsOnASession::SetUp();
        registry = std::make_unique<WindowRegistry>(*client, *defaults);
        mainWindow = std::make_unique<MainWindow>(SessionModels::mainWindow(*client), *defaults, *registry);
        mainWindow->resize(320, 480);
        mainWindow->show();
    }
    void TearDown() override {
        // Taken down in the reverse of SetUp: the window refers to the registry, and both refer to
        // the client that the base still owns here.
        mainWindow.reset();
        registry.reset();
        EncryptionViewsOnASession::TearDown();
    }

    // Polls, because the session's news may reach the window only after the event loop has run.
    // The name is looked up afresh on each try, since the widget may not exist at first; null
    // means the last look found none.
    template <class T> T* shownOnMain(const QString& name) {
        T* found = nullptr;
        eventually([&] {
            found = mainWindow->findChild<T*>(name);
            return found != nullptr && found->isVisible();
        });
        return found;
    }

    // Declared before mainWindow so that, if TearDown is skipped, the window is still destroyed
    // first.
    std::unique_ptr<WindowRegistry> registry;
    std::unique_ptr<MainWindow> mainWindow;
};

TEST_F(OnTheMainWindow, TheIMWindowCarriesTheLockExceptWithTheHost) {
    link().fetchedNumber = 7;
    link().statuses[7] = E2EStatus::encrypted;
    link().safetyNumbers[7] = "05139 88271 40562 91730 66218 30457 72094 18563 49201 63378 20915 84736";
    QWidget* window = registry->open("im", "grace");
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    auto* lock = window->findChild<E2ELockButton*>();
    ASSERT_NE(lock, nullptr);
    ASSERT_TRUE(eventually([&] { return !lock->button().isHidden(); }));
    // Exactly one check, under the name the window was opened with: a second request for the same
    // window would fail here.
    EXPECT_EQ(link().checked, std::vector<std::string>{"grace"});
    window->resize(455, 360);
    // Lets the new size reach the layout before the window is drawn.
    QTest::qWait(50);
    // Each picture covers the same logical area: at 455 by 360, ratio 2 gives 910 by 720 pixels,
    // and setDevicePixelRatio() makes render() fill them rather than a quarter of the image.
    for (const int ratio : {1, 2}) {
        QImage picture(window->size() * ratio, QImage::Format_ARGB32_Premultiplied);
        picture.setDevicePixelRatio(ratio);
        window->render(&picture);
        ASSERT_TRUE(picture.save(testing::screenshotFolder() + QStringLiteral("/im-window-encrypted") +
                                 (ratio == 2 ? QStringLiteral("@2x.png") : QStringLiteral(".png"))));
    }

    // Set before the window opens. The case differs from the name opened below, so recognising the
    // host must not depend on it.
    client->operators().setHost(HostAccount{.name = "Velmorin", .number = 1});
    QWidget* hostWindow = registry->open("im", "velmorin");
    ASSERT_NE(hostWindow, nullptr);
    auto* slot = hostWindow->findChild<QWidget*>("lockSlot");
    ASSERT_NE(slot, nullptr);
    EXPECT_TRUE(slot->isHidden());
    // The list is unchanged: opening the host's window asks for no keys.
    EXPECT_EQ(link().checked, std::vector<std::string>{"grace"});
}

TEST_F(OnTheMainWindow, DevicesAreAskedAboutOneAtATimeAndTheQuestionOnScreenNeverChanges) {
    // Finds the alert again on every try, as the next question may come in a new box, and compares
    // the text so that the previous question can't pass for it.
    const auto asking = [&](const QString& text) {
        return eventually([&] {
            auto* alert = mainWindow->findChild<QMessageBox*>("approveDevice");
            return alert != nullptr && alert->isVisible() && alert->text() == text;
        });
    };
    // Two waiting together are asked about in key order.
    encryption().setDevicesToApprove({{"k2", "Work laptop"}, {"k1", "Phone"}});
    // A QPointer turns null when the box is deleted, so the later checks can tell a closed alert
    // from one still up.
    QPointer<QMessageBox> first = shownOnMain<QMessageBox>("approveDevice");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->text(), "Approve Phone?");
    // One that sorts first arriving meanwhile waits: Approve still answers the question the member read.
    encryption().offerDevice("k0", "Tablet");
    // Gives the event loop time to replace the question, if the new device were going to do that.
    QTest::qWait(50);
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(first->text(), "Approve Phone?");
    first->findChild<QPushButton*>("approve")->click();
    ASSERT_TRUE(asking("Approve Tablet?"));
    // k0 now sorts ahead of k1, so approving whichever device is first in the list would have
    // recorded k0 here.
    EXPECT_EQ(link().approved, std::vector<std::string>{"k1"});

    // The device on screen approved from elsewhere: its alert goes unanswered and the next comes up.
    QPointer<QMessageBox> tablet = mainWindow->findChild<QMessageBox*>("approveDevice");
    // The new list leaves out k0, whose alert is on screen. k2 was waiting all along and is the
    // only one left to ask about.
    encryption().setDevicesToApprove({{"k2", "Work laptop"}});
    ASSERT_TRUE(eventually([&] { return tablet.isNull() || !tablet->isVisible(); }));
    ASSERT_TRUE(asking("Approve Work laptop?"));
    EXPECT_EQ(link().approved, std::vector<std::string>{"k1"});
    // Escape declines: the device leaves the list and approved stays at k1 alone.
    QTest::keyClick(mainWindow->findChild<QMessageBox*>("approveDevice"), Qt::Key_Escape);
    ASSERT_TRUE(eventually([&] { return encryption().devicesToApprove().empty(); }));
    EXPECT_EQ(link().approved, std::vector<std::string>{"k1"});
}

TEST_F(OnTheMainWindow, SigningOffWithADeviceWaitingApprovesNothing) {
    encryption().setDevicesToApprove({{"k1", "Phone"}, {"k2", "Work laptop"}});
    QPointer<QMessageBox> alert = shownOnMain<QMessageBox>("approveDevice");
    ASSERT_NE(alert, nullptr);
    // Kept from before signing off, so the first session's approvals can still be read once link()
    // stands for the next session's link.
    const std::shared_ptr<testing::ScriptedLink> signedOff = factory->last;
    client->signOff();
    ASSERT_TRUE(eventually([&] { return alert.isNull() || !alert->isVisible(); }));
    // Signed on again, neither device is asked about or answered: they were the last session's.
    signOn();
    // Waits out the typing pause, so that an alert held back for that long would have had time to
    // show.
    QTest::qWait(KeyboardFocus::typingPauseMs);
    auto* again = mainWindow->findChild<QMessageBox*>("approveDevice");
    // A hidden box may linger as a child of the window, so finding one is no failure; only a
    // visible one is.
    EXPECT_TRUE(again == nullptr || !again->isVisible());
    EXPECT_TRUE(signedOff->approved.empty());
    EXPECT_TRUE(link().approved.empty());
}

TEST_F(OnTheMainWindow, SetUpInTheSettingsBringsThePhraseOverTheMainWindow) {
    ASSERT_TRUE(eventually([&] { return encryption().historyState() == E2EHistoryState::ready; }));
    ChatLogSettingsPane pane(encryption(), *defaults, [](const std::string&) {});
    pane.show();
    pane.findChild<QPushButton*>("setUpPhrase")->click();
    BackupPhraseSheet* sheet = shownOnMain<BackupPhraseSheet>("backupPhraseSheet");
    ASSERT_NE(sheet, nullptr);
    // The button is on the pane, yet the sheet's parent is the main window, so it doesn't depend
    // on the settings staying open.
    EXPECT_EQ(sheet->parentWidget(), mainWindow->window());
    // Nothing opened over the settings.
    EXPECT_EQ(pane.findChild<QDialog*>(), nullptr);
    // Dismissing the sheet must also make the session drop the phrase, not just close the window.
    sheet->reject();
    ASSERT_TRUE(eventually([&] { return !encryption().backupPhrase().has_value(); }));
}

TEST_F(OnTheMainWindow, AWrongThenARightPhraseRestoresTheHistory) {
    encryption().setHistoryState(E2EHistoryState::waiting);
    QWidget settings;
    auto* section = new HistorySettingsSection(encryption(), &settings);
    settings.show();
    section->findChild<QPushButton*>("enterPhrase")->click();
    // Held weakly because the sheet is deleted once a restore succeeds; the end of the test waits
    // for this to turn null.
    QPointer<RestoreHistorySheet> sheet = section->restoreSheet();
    ASSERT_NE(sheet, nullptr);
    auto* field = sheet->findChild<QPlainTextEdit*>("phraseField");
    auto* restore = sheet->findChild<QPushButton*>("restore");
    // This flag decides the outcome, not the words typed. Both phrases are well formed, made from
    // 20 repeated bytes (9, then 10), so the first is refused by the link's answer and not for its
    // spelling.
    link().restores = false;
    field->setPlainText(QString::fromStdString(E2EHistoryCrypto::phrase(crypto::Bytes(20, 9))));
    restore->click();
    // isVisibleTo() asks whether the label is shown within the sheet, whatever the state of the
    // sheet's own window.
    ASSERT_TRUE(eventually([&] { return sheet->findChild<QLabel*>("wrongPhrase")->isVisibleTo(sheet); }));
    EXPECT_EQ(encryption().historyState(), E2EHistoryState::waiting);

    link().restores = true;
    field->setPlainText(QString::fromStdString(E2EHistoryCrypto::phrase(crypto::Bytes(20, 10))));
    // Checked without waiting: editing the field has to hide the message at once, before another
    // restore is tried.
    EXPECT_FALSE(sheet->findChild<QLabel*>("wrongPhrase")->isVisibleTo(sheet));
    restore->click();
    ASSERT_TRUE(eventually([&] { return sheet.isNull(); }));
    EXPECT_EQ(encryption().historyState(), E2EHistoryState::ready);
}

} // namespace
} // namespace velmorin
