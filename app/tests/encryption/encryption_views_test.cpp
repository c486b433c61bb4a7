// The lock, the history section, the prompts and the phrase sheets on a real session signed on to
// the loopback server, with the scripted encryption link beneath its encryption model: what they show
// for the model's state, and what they ask of it.
//
// The session fixture comes first: its header waits with its own `eventually`.
#include "clientkit/tests/e2e_session/scripted_encryption.hpp"

#include "app/appearance/appearance_sync.hpp"
#include "app/appearance/theme.hpp"
#include "app/encryption/backup_phrase_sheet.hpp"
#include "app/encryption/e2e_lock_button.hpp"
#include "app/encryption/history_prompts.hpp"
#include "app/encryption/history_settings_section.hpp"
#include "app/encryption/restore_history_sheet.hpp"
#include "app/tests/app_test_support.hpp"
#include "app/tests/contrast_support.hpp"
#include "app/widgets/colour/palette_rules.hpp"
#include "app/widgets/desktop/secret_clipboard.hpp"
#include "app/widgets/sheets/sheet_look.hpp"
#include "clientkit/e2e/history/e2e_history_crypto.hpp"
#include "clientkit/session/models/buddy_list.hpp"
#include "clientkit/session/models/encryption.hpp"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <tuple>

namespace velmorin {
namespace {

using testing::child;

// Gives testing::eventually a limit of 15'000 ms. Waits here go through this name or the qualified
// one, as the session fixture's header has an `eventually` of its own.
bool eventuallyWithin15s(const std::function<bool()>& condition) {
    return testing::eventually(condition, 15'000);
}

// Has no space to break a line at, which makes it a hard case for the fixed width of the details.
const std::string longName = "Bartholomew_Featherstonehaugh_the_Third_of_Many";
// Twelve groups of five digits with eleven spaces between them: 71 characters.
const std::string safety = "12345 67890 12345 67890 12345 67890 12345 67890 12345 67890 12345 67890";

int count(const std::vector<std::string>& calls, const std::string& call) {
    return static_cast<int>(std::count(calls.begin(), calls.end(), call));
}

// Leaves out empty labels and those hidden within the widget, so a test sees only the texts a
// member could read there.
QStringList shownTexts(const QWidget& widget) {
    QStringList texts;
    for (const QLabel* label : widget.findChildren<QLabel*>()) {
        if (label->isVisibleTo(&widget) && !label->text().isEmpty()) {
            texts << label->text();
        }
    }
    return texts;
}

// A header strip stand-in the lock sits on.
struct LockHost {
    // The strip is blue so that the white lock stands out in the pictures. It is the parent of the
    // lock, which is therefore deleted with it; `lock` only points there.
    explicit LockHost(Encryption& encryption, const std::string& name) {
        strip.setAutoFillBackground(true);
        QPalette blue = strip.palette();
        blue.setColor(QPalette::Window, QColor(0x1f, 0x5f, 0xbf));
        strip.setPalette(blue);
        auto* row = new QHBoxLayout(&strip);
        lock = new E2ELockButton(encryption, name, &strip);
        row->addWidget(lock);
        row->addStretch(1);
        strip.resize(200, 40);
    }
    QWidget strip;
    E2ELockButton* lock;
};

// The tests script what the link answers and then raise the model's generation, which is what
// makes the views read their state again. Writing to the link alone changes nothing on screen.
// What the views ask for is read back from the link's records, such as `checked`, `approved` and
// `switched`.
class EncryptionViews : public testing::ScriptedEncryptionTest {
protected:
    // What the link answers for the member numbered `number`; the views hear of it as the session does.
    void settle(int64_t number, E2EStatus status) {
        // The answer has to be in place before the generation is raised, because the views read it
        // in response.
        link().statuses[number] = status;
        encryption().raiseGeneration();
    }
};

TEST_F(EncryptionViews, UnknownShowsNoLockButStillAsksAndAppearsWhenTheStatusSettles) {
    // The link gives 9 as the number for a name it is asked about, and statuses are kept by
    // number, so settling 9 below settles Zed.
    link().fetchedNumber = 9;
    LockHost host(encryption(), "Zed");
    host.strip.show();
    // Showing the lock asks about the member once. Later changes come with the generation, so the
    // count is still 1 at the end of the test.
    EXPECT_EQ(count(link().checked, "Zed"), 1);
    EXPECT_TRUE(host.lock->button().isHidden());
    // Hiding the button isn't enough: a width left in the size hint would keep a gap in the header
    // strip.
    EXPECT_EQ(host.lock->sizeHint().width(), 0);

    settle(9, E2EStatus::encrypted);
    EXPECT_FALSE(host.lock->button().isHidden());
    EXPECT_EQ(host.lock->button().toolTip(), "Encrypted end to end");
    EXPECT_FALSE(host.lock->button().accessibleName().isEmpty());

    settle(9, E2EStatus::plain);
    EXPECT_EQ(host.lock->button().toolTip(), "Not encrypted");
    // The open lock is white at 0.7.
    const QImage open = host.lock->button().icon().pixmap(32).toImage();
    // Takes the strongest alpha in the picture, since the smoothed edges of the symbol are weaker
    // than its body. 0.7 of 255 is 178.5, so 178 give or take 3 passes while a fully opaque 255
    // fails.
    int alpha = 0;
    for (int y = 0; y < open.height(); ++y) {
        for (int x = 0; x < open.width(); ++x) {
            alpha = std::max(alpha, qAlpha(open.pixel(x, y)));
        }
    }
    EXPECT_NEAR(alpha, 178, 3);
    EXPECT_EQ(count(link().checked, "Zed"), 1);
}

TEST_F(EncryptionViews, TheDetailsShowTheSafetyBlockOnlyWithANumberAndStayWithin300) {
    link().fetchedNumber = 11;
    // The status is known before the lock is shown, but no safety number is, so the popover first
    // opens without the divider and the comparison.
    link().statuses[11] = E2EStatus::encrypted;
    LockHost host(encryption(), longName);
    host.strip.show();
    QTest::mouseClick(&host.lock->button(), Qt::LeftButton);
    ASSERT_NE(host.lock->popover(), nullptr);
    QWidget& popover = *host.lock->popover();
    EXPECT_EQ(popover.findChild<QFrame*>(QStringLiteral("safetyDivider")), nullptr);
    const QStringList withoutNumber = shownTexts(popover);
    EXPECT_TRUE(withoutNumber.contains("Encrypted end to end"));
    // Counts labels, not mentions: the paragraph names the member twice but is one label, and the
    // comparison, which would be the second, isn't there yet.
    EXPECT_EQ(withoutNumber.filter(QString::fromStdString(longName)).size(), 1);

    // A number that comes while the popover is open shows up in it.
    link().safetyNumbers[11] = safety;
    // The popover stays open and is filled in by the generation alone; `popover` must therefore
    // remain the same widget all through the test.
    encryption().raiseGeneration();
    ASSERT_TRUE(eventuallyWithin15s(
        [&] { return popover.findChild<QLabel*>(QStringLiteral("safetyNumber")) != nullptr; }));
    auto* number = popover.findChild<QLabel*>(QStringLiteral("safetyNumber"));
    EXPECT_EQ(number->text().toStdString(), safety);
    // Members compare this number by hand or paste it elsewhere, so unlike the words of the backup
    // phrase it can be selected.
    EXPECT_TRUE(number->textInteractionFlags() & Qt::TextSelectableByMouse);
    EXPECT_NE(popover.findChild<QFrame*>(QStringLiteral("safetyDivider")), nullptr);
    const QString comparison = child<QLabel>(popover, QStringLiteral("comparison"))->text();
    EXPECT_EQ(comparison.count(QString::fromStdString(longName)), 1);
    const QString paragraph = child<QLabel>(popover, QStringLiteral("detailsParagraph"))->text();
    EXPECT_EQ(paragraph.count(QString::fromStdString(longName)), 2);
    auto* details = popover.findChild<E2EDetails*>();
    // The added block changes the layout on a later turn, so sizes are read only after the details
    // have grown past 100.
    ASSERT_TRUE(eventuallyWithin15s([&] { return details->height() > 100; }));
    EXPECT_EQ(details->width(), E2EDetails::fixedWidth);
    // Wrapped, never cut: every label gets the height its text needs at its width.
    const auto uncut = [&] {
        for (const QLabel* label : details->findChildren<QLabel*>()) {
            if (label->isVisible() && label->height() < label->heightForWidth(label->width())) {
                return false;
            }
        }
        return true;
    };
    // Polled, because wrapped labels may get their final height only after the width has settled.
    EXPECT_TRUE(testing::eventually(uncut, 2'000));
    for (const QLabel* label : details->findChildren<QLabel*>()) {
        EXPECT_LE(label->geometry().right(), E2EDetails::fixedWidth) << label->text().toStdString();
    }
    // Selecting and copying the number.
    number->setFocus();
    // Selects all 71 characters; a shorter result would mean that the label holds other text than
    // the number.
    number->setSelection(0, static_cast<int>(safety.size()));
    EXPECT_EQ(number->selectedText().toStdString(), safety);
    popover.close();
}

TEST_F(EncryptionViews, LockPictures) {
    // Ties the name to its number up front, so the status is there when the details are built and
    // no number has to be fetched first.
    client->buddyList().remember(longName, 11);
    link().statuses[11] = E2EStatus::encrypted;
    link().safetyNumbers[11] = safety;
    client->buddyList().remember("Plainly", 12);
    link().statuses[12] = E2EStatus::plain;
    for (const auto& [name, file] :
         {std::pair{longName, QStringLiteral("e2e-details-encrypted")},
          std::pair{std::string("Plainly"), QStringLiteral("e2e-details-plain")}}) {
        QFrame frame;
        auto* padding = new QVBoxLayout(&frame);
        // Drawn in a plain frame instead of a popover, with the status passed in as the model
        // gives it at this moment.
        padding->addWidget(new E2EDetails(encryption(), name, encryption().e2eStatus(name), &frame));
        frame.adjustSize();
        frame.show();
        testing::saveScreenshots(frame, file);
        LockHost host(encryption(), name);
        host.strip.show();
        testing::saveScreenshots(host.strip, file + QStringLiteral("-lock"));
    }
}

// One section is taken through its states in a row: not kept, waiting, ready, with a key from
// another device, with a problem, and signed off. Each step starts from the content the last one
// left, so this also checks that old controls and labels really go.
TEST_F(EncryptionViews, TheHistorySectionFollowsTheStateAndItsControlsCallTheModel) {
    QWidget settings;
    auto* section = new HistorySettingsSection(encryption(), &settings);
    settings.resize(460, 200);
    settings.show();
    // Counts both kinds of control the section uses; zero means that the content before has gone.
    const auto buttons = [&] {
        return section->findChildren<QPushButton*>().size() + section->findChildren<QCheckBox*>().size();
    };
    // The content it replaces goes on the next turn.
    const auto shows = [&](const QString& text) {
        // True only when a single label with this text is left and no control beside it. Old and
        // new content can be there together for a turn, so this has to be waited for.
        return eventuallyWithin15s([&] {
            const auto* label = section->findChild<QLabel*>("historyUnavailable");
            return buttons() == 0 && section->findChildren<QLabel*>().size() == 1 && label != nullptr &&
                   label->text() == text;
        });
    };
    // The client is signed on here, so unavailable means that the server keeps no history.
    encryption().setHistoryState(E2EHistoryState::unavailable);
    EXPECT_TRUE(shows("This server doesn't keep history."));

    encryption().setHistoryState(E2EHistoryState::waiting);
    auto* ask = child<QPushButton>(*section, "askAgain");
    QTest::mouseClick(ask, Qt::LeftButton);
    // The click reaches the link within the call, so no wait is needed.
    EXPECT_EQ(link().keyRequests.size(), 1U);
    QTest::mouseClick(child<QPushButton>(*section, "enterPhrase"), Qt::LeftButton);
    ASSERT_NE(section->restoreSheet(), nullptr);
    EXPECT_TRUE(section->restoreSheet()->isVisible());
    section->restoreSheet()->reject();

    // Waiting turning to ready swaps the explanation and its buttons for the toggle.
    encryption().setHistoryState(E2EHistoryState::ready);
    ASSERT_TRUE(eventuallyWithin15s([&] { return section->findChild<QPushButton*>("askAgain") == nullptr; }));
    // The box starts unchecked, and clicking it sends true to the link.
    auto* keep = child<QCheckBox>(*section, "keepHistory");
    EXPECT_FALSE(keep->isChecked());
    keep->click();
    EXPECT_EQ(link().switched, std::vector<bool>{true});
    // The box follows the link and not the last click: with `syncs` false, the next generation
    // leaves it unchecked.
    link().syncs = false;
    encryption().raiseGeneration();
    EXPECT_FALSE(keep->isChecked());
    EXPECT_FALSE(child<QPushButton>(*section, "setUpPhrase")->toolTip().isEmpty());

    // A key granted by another own device names that device, as plain text.
    EXPECT_EQ(section->findChild<QLabel*>("historyKeyFrom"), nullptr);
    link().keyFrom = "Ada's <b>laptop</b>";
    encryption().raiseGeneration();
    ASSERT_TRUE(
        eventuallyWithin15s([&] { return section->findChild<QLabel*>("historyKeyFrom") != nullptr; }));
    const auto* from = section->findChild<QLabel*>("historyKeyFrom");
    // As plain text the label shows the tags letter by letter; with automatic detection Qt could
    // take the name for rich text and make it bold.
    EXPECT_EQ(from->textFormat(), Qt::PlainText);
    EXPECT_TRUE(from->text().contains(QStringLiteral("<b>laptop</b>")));
    // Looked up again instead of using `keep`, which may have gone with content that was replaced
    // in the meantime.
    EXPECT_EQ(child<QCheckBox>(*section, "keepHistory")->isChecked(), false);

    // A problem with this computer's encryption reads above the content, and goes when it is solved.
    encryption().setProblem(std::string(Encryption::newKeysText));
    ASSERT_TRUE(
        eventuallyWithin15s([&] { return section->findChild<QLabel*>("encryptionProblem") != nullptr; }));
    EXPECT_TRUE(
        section->findChild<QLabel*>("encryptionProblem")->text().contains(QStringLiteral("set aside")));
    encryption().setProblem(std::nullopt);
    ASSERT_TRUE(
        eventuallyWithin15s([&] { return section->findChild<QLabel*>("encryptionProblem") == nullptr; }));

    // Signed off, it asks to sign on first.
    client->signOff();
    EXPECT_TRUE(shows("Sign on to set up history on Velmorin."));
}

// The main window's prompts on one host, the settings on another, both on one session.
class Prompts : public EncryptionViews {
protected:
    // The window is shown before the prompts are made, since they open their alerts and sheets
    // over it. The wait of 0 lets pending events run once before a test begins.
    void SetUp() override {
        EncryptionViews::SetUp();
        mainWindow.resize(320, 480);
        mainWindow.show();
        prompts = new HistoryPrompts(encryption(), clipboard, mainWindow);
        QTest::qWait(0);
    }

    // Waits until an alert is up and visible, then returns it. It uses EXPECT because ASSERT can't
    // stand in a function that returns a value.
    QMessageBox* alert() {
        EXPECT_TRUE(eventuallyWithin15s(
            [&] { return prompts->approval() != nullptr && prompts->approval()->isVisible(); }));
        return prompts->approval();
    }

    // Holds the callbacks the clipboard would have run after a minute. A test calls them itself,
    // in whatever order it wants, so none has to wait.
    std::vector<std::function<void()>> timers;
    // Takes the place of the real timer: it checks that the delay is 60'000 ms and keeps the
    // callback in `timers`, one for each copy.
    SecretClipboard clipboard{[this](std::chrono::milliseconds delay, QObject*, std::function<void()> then) {
        EXPECT_EQ(delay, std::chrono::milliseconds(60'000));
        timers.push_back(std::move(then));
    }};
    QWidget mainWindow;
    HistoryPrompts* prompts = nullptr;
};

TEST_F(Prompts, DevicesAreAskedAboutInKeyOrderAndEveryClosingDeclines) {
    const auto waiting = [&] { return encryption().devicesToApprove(); };
    // "k1" is listed second but asked about first, because the order goes by key.
    encryption().setDevicesToApprove({{"k2", "Work <b>laptop</b>"}, {"k1", "Phone"}});
    QMessageBox* first = alert();
    EXPECT_EQ(first->text(), "Approve Phone?");
    EXPECT_EQ(first->textFormat(), Qt::PlainText);
    EXPECT_EQ(first->parentWidget(), &mainWindow);
    // Escape must count as a refusal: the entry leaves the model, and the link hears of no
    // approval.
    QTest::keyClick(first, Qt::Key_Escape);
    ASSERT_TRUE(eventuallyWithin15s([&] { return waiting().size() == 1; }));
    EXPECT_TRUE(waiting().contains("k2"));
    EXPECT_TRUE(link().approved.empty());

    QMessageBox* second = alert();
    EXPECT_EQ(second->text(), "Approve Work <b>laptop</b>?");
    child<QPushButton>(*second, "approve")->click();
    ASSERT_TRUE(eventuallyWithin15s([&] { return waiting().empty(); }));
    // The approval is passed on by key, not by the name shown, which needn't be unique.
    EXPECT_EQ(link().approved, std::vector<std::string>{"k2"});
    // Gives a third alert time to come up, so that finding none means something.
    QTest::qWait(20);
    EXPECT_EQ(prompts->approval(), nullptr);
}

TEST_F(Prompts, AlertPicture) {
    encryption().setDevicesToApprove(
        {{"k1", "Bartholomew's very long-named <i>workstation</i> in the upstairs study"}});
    QMessageBox* shown = alert();
    testing::saveScreenshots(*shown, QStringLiteral("approve-device-alert"));
    shown->reject();
}

TEST_F(Prompts, NotNowDeclinesAndANewEntryBringsTheAlertBack) {
    encryption().setDevicesToApprove({{"k1", "Phone"}});
    child<QPushButton>(*alert(), "notNow")->click();
    // The refusal takes only the entry it was asked about out of the list; a later entry under
    // another key is asked about as usual.
    ASSERT_TRUE(eventuallyWithin15s([&] { return encryption().devicesToApprove().empty(); }));
    EXPECT_TRUE(link().approved.empty());
    encryption().setDevicesToApprove({{"k3", "Tablet"}});
    EXPECT_EQ(alert()->text(), "Approve Tablet?");
}

// The section and the prompts don't know each other here: the button asks the model, the phrase
// lands in the model, and the prompts answer that by opening the sheet over their own window and
// not over the settings.
TEST_F(Prompts, SetUpInTheSettingsBringsThePhraseOverTheMainWindowOnce) {
    encryption().setHistoryState(E2EHistoryState::ready);
    // The phrase the link hands out when a new one is set up; it has to be there before the click.
    link().nextPhrase = E2EHistoryCrypto::phrase(crypto::Bytes(20, 0x11));
    QWidget settings;
    new HistorySettingsSection(encryption(), &settings);
    settings.show();
    child<QPushButton>(settings, "setUpPhrase")->click();
    ASSERT_TRUE(eventuallyWithin15s(
        [&] { return prompts->phraseSheet() != nullptr && prompts->phraseSheet()->isVisible(); }));
    BackupPhraseSheet& sheet = *prompts->phraseSheet();
    EXPECT_EQ(sheet.parentWidget(), &mainWindow);
    EXPECT_EQ(sheet.windowModality(), Qt::WindowModal);
    // Numbered across rows of three.
    auto* grid = child<PhraseGrid>(sheet, "phraseGrid");
    const QStringList words = QString::fromStdString(link().nextPhrase).split(u' ');
    // "word1" and "word2" share a row and "word4" starts the next one under "word1", as cells (0,
    // 0), (0, 1) and (1, 0).
    const QWidget* first = child<QWidget>(*grid, "word1");
    const QWidget* second = child<QWidget>(*grid, "word2");
    const QWidget* fourth = child<QWidget>(*grid, "word4");
    EXPECT_EQ(first->y(), second->y());
    EXPECT_LT(first->x(), second->x());
    EXPECT_EQ(first->x(), fourth->x());
    EXPECT_GT(fourth->y(), first->y());
    EXPECT_EQ(child<QLabel>(*child<QWidget>(*grid, "word15"), "word")->text(), words[14]);

    // Return closes the sheet, and closing takes the phrase out of the model. The wait after it
    // makes sure that no second sheet follows.
    QTest::keyClick(&sheet, Qt::Key_Return);
    ASSERT_TRUE(eventuallyWithin15s([&] { return !encryption().backupPhrase().has_value(); }));
    QTest::qWait(20);
    EXPECT_EQ(prompts->phraseSheet(), nullptr);
}

TEST_F(Prompts, CopyOffersThePhraseAsASecretThatTheClockTakesAway) {
    QClipboard& board = *QGuiApplication::clipboard();
    board.setText(QStringLiteral("something older"));
    const std::string phrase = E2EHistoryCrypto::phrase(crypto::Bytes(20, 0x22));
    encryption().setBackupPhrase(phrase);
    ASSERT_TRUE(eventuallyWithin15s([&] { return prompts->phraseSheet() != nullptr; }));
    child<QPushButton>(*prompts->phraseSheet(), "copy")->click();
    EXPECT_EQ(board.text().toStdString(), phrase);
    // KDE's clipboard manager goes by this hint and keeps text marked "secret" out of its history.
    EXPECT_EQ(board.mimeData()->data(QStringLiteral("x-kde-passwordManagerHint")), "secret");
    EXPECT_TRUE(prompts->phraseSheet()->isVisible());
    ASSERT_EQ(timers.size(), 1U);
    // Runs the minute's end at once. The clipboard still holds the phrase, so it is emptied.
    timers[0]();
    EXPECT_TRUE(board.text().isEmpty());

    // A second copy, then something the member copied: the timer leaves that alone.
    child<QPushButton>(*prompts->phraseSheet(), "copy")->click();
    board.setText(QStringLiteral("the member's own"));
    timers.back()();
    EXPECT_EQ(board.text(), "the member's own");
    // An outdated timer does nothing to a newer offer.
    child<QPushButton>(*prompts->phraseSheet(), "copy")->click();
    // timers[1] belongs to the second copy and the clipboard now holds the third. Both hold the
    // same phrase, so comparing texts would not be enough: the clipboard has to tell one offer
    // from another.
    timers[1]();
    EXPECT_EQ(board.text().toStdString(), phrase);
    clipboard.clearIfUnchanged();
    EXPECT_TRUE(board.text().isEmpty());
}

// The restore sheet presented as the section presents it; the session's answers wait for the test.
class RestoreSheet : public EncryptionViews {
protected:
    // Restores are held from the start, so each one stays open until the test calls its entry in
    // `heldRestores`. The sheet deletes itself when closed, and the QPointer then turns null,
    // which is how the tests see that it is gone.
    void SetUp() override {
        EncryptionViews::SetUp();
        link().holdRestores = true;
        host.show();
        sheet = new RestoreHistorySheet(encryption(), &host);
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        sheet->open();
    }

    QWidget host;
    QPointer<RestoreHistorySheet> sheet;
};

TEST_F(RestoreSheet, AWrongThenARightPhrase) {
    const std::string right = E2EHistoryCrypto::phrase(crypto::Bytes(20, 0x33));
    const std::string wrong = E2EHistoryCrypto::phrase(crypto::Bytes(20, 0x44));
    // Compares the normalized text, so the right phrase unlocks with line breaks in it too.
    link().unlocks = [&](const std::string& typed) { return E2EHistoryCrypto::normalized(typed) == right; };
    auto* field = child<QPlainTextEdit>(*sheet, "phraseField");
    auto* restore = child<QPushButton>(*sheet, "restore");
    auto* red = child<QLabel>(*sheet, "wrongPhrase");
    auto* hint = child<PhraseHint>(*sheet, "phraseHint");
    EXPECT_EQ(hint->text(), "0 of 15 words");
    EXPECT_FALSE(restore->isEnabled());
    EXPECT_TRUE(restore->isDefault());
    // The height of the empty field, three lines, is the measure for the growth below.
    const int threeLines = field->height();

    field->setPlainText(QString::fromStdString(wrong));
    // The hint checks only the words and their checksum. Whether the phrase fits this history is
    // known once the link has answered, so a wrong phrase can still be whole.
    EXPECT_EQ(hint->text(), "That's a whole phrase.");
    ASSERT_TRUE(restore->isEnabled());
    restore->click();
    // Working: disabled until the answer comes.
    EXPECT_FALSE(restore->isEnabled());
    ASSERT_EQ(link().heldRestores.size(), 1U);
    link().heldRestores[0]();
    EXPECT_TRUE(red->isVisibleTo(sheet));
    EXPECT_TRUE(restore->isEnabled());
    // The text stays after a failure, so the member can correct one word instead of typing all
    // fifteen again.
    EXPECT_EQ(field->toPlainText().toStdString(), wrong);
    // One more letter breaks the phrase: the red line about the last answer goes, and the button
    // turns off with the hint.
    QTest::keyClick(field, Qt::Key_X);
    EXPECT_FALSE(red->isVisibleTo(sheet));
    EXPECT_FALSE(restore->isEnabled());

    // Line by line grows the field up to five lines.
    field->setPlainText(QString::fromStdString(right).replace(u' ', u'\n'));
    EXPECT_GT(field->height(), threeLines);
    // Fifteen lines would need more, but five are the limit: with 60 for three lines, up to 100
    // plus 2 for rounding is allowed.
    EXPECT_LE(field->height(), threeLines * 5 / 3 + 2);
    // Return restores.
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_EQ(link().heldRestores.size(), 2U);
    // The text is handed on as typed, line breaks included; the sheet doesn't normalize it first.
    EXPECT_EQ(link().restoredWith.back(), QString::fromStdString(right).replace(u' ', u'\n').toStdString());
    link().heldRestores[1]();
    EXPECT_TRUE(eventuallyWithin15s([&] { return sheet.isNull(); }));
}

// The hint's colour says how the phrase stands: green when whole, orange for a wrong word, secondary
// while counting; in the shade of light or dark it is drawn in, after a switch too.
TEST_F(RestoreSheet, TheHintIsGreenWhenWholeAndOrangeForAWrongWordLightAndDark) {
    const std::string phrase = E2EHistoryCrypto::phrase(crypto::Bytes(20, 0x33));
    auto* field = child<QPlainTextEdit>(*sheet, "phraseField");
    auto* hint = child<QLabel>(*sheet, "hintText");
    // Selects everything and types over it, key by key, so the hint passes through the same states
    // as under a member's hands.
    const auto type = [field](const std::string& text) {
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, QString::fromStdString(text));
    };
    // The colour the hint's words are drawn in, and the one its palette holds, are the one wanted.
    const auto inks = [hint](const QColor& wanted) {
        const QImage picture = testing::drawn(*hint, 1);
        // Reads the colour from the drawn picture, since a palette can hold the right colour while
        // something else is painted. Smoothed letters rarely reach the full ink, hence the 24
        // allowed in each channel.
        const QColor drawn = testing::readBox(picture, picture.rect()).ink;
        EXPECT_EQ(hint->palette().color(QPalette::WindowText), wanted);
        // A see-through ink is drawn as it falls on the window.
        const QColor seen = PaletteRules::tinted(hint->palette(), wanted.toRgb(), wanted.alphaF());
        const auto near = [](int a, int b) { return std::abs(a - b) <= 24; };
        EXPECT_TRUE(near(drawn.red(), seen.red()) && near(drawn.green(), seen.green()) &&
                    near(drawn.blue(), seen.blue()))
            << drawn.name().toStdString() << " drawn for " << seen.name().toStdString();
    };
    const QPalette light = QApplication::palette();
    const QPalette dark = AppearanceSync::palette(true, light);
    // The first round goes from light to dark and the second from dark to light, so the switch is
    // tested both ways.
    for (const bool darkFirst : {false, true}) {
        const QPalette& mode = darkFirst ? dark : light;
        QApplication::setPalette(mode);
        // The new palette reaches the widgets through events, so they need a turn before colours
        // are read.
        QTest::qWait(20);
        type(phrase);
        EXPECT_EQ(hint->text(), "That's a whole phrase.");
        inks(Theme::green(mode));
        type(phrase + " zoo");
        EXPECT_EQ(hint->text(), "One of these words isn't right: check each against what you wrote down.");
        inks(Theme::orange(mode));
        type("abandon");
        // Secondary is worked out from the parent's palette, because the hint's own already holds
        // the colour it was given.
        inks(PaletteRules::secondary(hint->parentWidget()->palette()));
        // Left standing as the look turns: the hint takes the new mode's shade.
        type(phrase);
        QApplication::setPalette(darkFirst ? light : dark);
        QTest::qWait(20);
        inks(Theme::green(QApplication::palette()));
    }
    // The palette belongs to the whole application, so it must be put back for the tests that run
    // after this one.
    QApplication::setPalette(light);
}

TEST_F(RestoreSheet, ClosingWhileWorkingLeavesTheLateAnswerHarmless) {
    child<QPlainTextEdit>(*sheet, "phraseField")
        ->setPlainText(QString::fromStdString(E2EHistoryCrypto::phrase(crypto::Bytes(20, 1))));
    child<QPushButton>(*sheet, "restore")->click();
    auto* cancel = child<QPushButton>(*sheet, "cancel");
    EXPECT_TRUE(cancel->isEnabled());
    cancel->click();
    ASSERT_TRUE(eventuallyWithin15s([&] { return sheet.isNull(); }));
    // The answer arrives when the sheet has already been deleted, so it must not touch the sheet.
    link().heldRestores[0]();
}

TEST_F(EncryptionViews, SheetPictures) {
    // Restores fail here and aren't held, unlike in the restore sheet's own tests, so the red line
    // shows right after the click.
    link().restores = false;
    SecretClipboard clipboard;
    BackupPhraseSheet phrase(QString::fromStdString(E2EHistoryCrypto::phrase(crypto::Bytes(20, 0x77))),
                             clipboard);
    phrase.adjustSize();
    phrase.show();
    testing::saveScreenshots(phrase, "backup-phrase-sheet");

    RestoreHistorySheet restore(encryption());
    restore.show();
    testing::saveScreenshots(restore, "restore-history-sheet");
    auto* field = child<QPlainTextEdit>(restore, "phraseField");
    // Sixteen words from the list, one more than a phrase has, which brings up the wrong-word
    // hint.
    field->setPlainText(
        QStringLiteral("abandon ability able about above absent absorb abstract absurd abuse access "
                       "accident account accuse achieve acid"));
    restore.adjustSize();
    testing::saveScreenshots(restore, "restore-history-sheet-wrong-word");
    field->setPlainText(QString::fromStdString(E2EHistoryCrypto::phrase(crypto::Bytes(20, 0x66))));
    child<QPushButton>(restore, "restore")->click();
    EXPECT_TRUE(child<QLabel>(restore, "wrongPhrase")->isVisibleTo(&restore));
    testing::saveScreenshots(restore, "restore-history-sheet-failed");

    // The signed-off picture comes last because signing off ends the session that the others are
    // taken on.
    for (const auto& [state, online, problem, name] :
         {std::tuple{E2EHistoryState::ready, true, false, QStringLiteral("history-section-ready")},
          std::tuple{E2EHistoryState::ready, true, true, QStringLiteral("history-section-problem")},
          std::tuple{E2EHistoryState::waiting, true, false, QStringLiteral("history-section-waiting")},
          std::tuple{E2EHistoryState::unavailable, false, false,
                     QStringLiteral("history-section-signed-off")}}) {
        if (!online) {
            client->signOff();
        }
        // State and problem are set before the section is built, so it starts with the right
        // content and the picture needs no wait for old content to go.
        encryption().setHistoryState(state);
        encryption().setProblem(problem ? std::optional<std::string>(Encryption::newKeysText) : std::nullopt);
        // The ready picture shows the device that gave the key.
        link().keyFrom =
            state == E2EHistoryState::ready ? std::optional<std::string>("Ada's laptop") : std::nullopt;
        QWidget page;
        auto* column = new QVBoxLayout(&page);
        column->addWidget(new HistorySettingsSection(encryption(), &page));
        page.setFixedWidth(460);
        page.adjustSize();
        page.show();
        testing::saveScreenshots(page, name);
    }
}

} // namespace
} // namespace velmorin
