// The challenge sheet's title as the label lays it out at the sheet's width.
#include "app/people/challenge_sheet.hpp"
#include "app/tests/im/im_test_support.hpp"
#include "app/tests/people/people_test_support.hpp"
#include "app/widgets/text/text_lines.hpp"
#include "clientkit/session/models/apps.hpp"

#include <QLabel>
#include <QTextLayout>

namespace velmorin {
namespace {

using namespace std::chrono_literals;

// The lines as the wrapping label lays its text out at its width.
QStringList laidOutLines(const QLabel& label) {
    // QLabel doesn't tell where it broke its lines, so the same text, font and alignment are laid
    // out a second time here.
    QTextLayout layout(label.text(), label.font());
    QTextOption option(label.alignment());
    // This mode breaks between words and inside a word just when the word alone is wider than the
    // line. It has to match the label's own wrapping, or the lines checked are not the ones on
    // screen.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    // The contents rectangle leaves out frame and margins. Its width means something once the
    // sheet has been laid out, so callers show the sheet first.
    TextLines::layOut(layout, label.contentsRect().width());
    QStringList lines;
    for (int index = 0; index < layout.lineCount(); ++index) {
        // Start and length index into the label's text, so a wrapped line keeps its trailing
        // space; the caller trims before looking at the last character.
        lines << label.text().mid(layout.lineAt(index).textStart(), layout.lineAt(index).textLength());
    }
    return lines;
}

// A line of the title may break between words, never at a hyphen inside the game's name.
TEST(ChallengeSheetTest, TheTitleKeepsAHyphenatedNameWhole) {
    testing::Member ada;
    // The clock is read once and handed to the sheet as a constant, so the invitation stays 90
    // seconds from its end however slowly the test runs.
    const Date now = std::chrono::system_clock::now();
    // The hyphen stands early in a short name and late in a long one. A break there would leave a
    // line ending in "8-" or "Tournament-".
    for (const std::string game : {"rated 8-Ball", "Nine-Ball Grand Tournament-Edition"}) {
        ChallengeSheet sheet(ada->apps(),
                             ChallengeInvite{.id = "c1",
                                             .from = "n00b",
                                             .app = "plonko",
                                             .game = "pool",
                                             .gameName = game,
                                             .expiresAt = now + 90s},
                             [now] { return now; });
        sheet.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
        const auto* title = sheet.findChild<QLabel*>(QStringLiteral("challengeInvitation"));
        // The comparison is exact, so the name must keep its ordinary hyphen: swapping in a
        // non-breaking U+2011 would hold the line together but fail here.
        EXPECT_EQ(title->text(),
                  QStringLiteral("n00b has invited you to play ") + QString::fromStdString(game));
        const QStringList lines = laidOutLines(*title);
        // With a single line there would be no break to look at, and the loop below would prove
        // nothing.
        ASSERT_GE(lines.size(), 2) << "the sheet's width wraps it";
        for (const QString& line : lines) {
            EXPECT_FALSE(line.trimmed().endsWith(u'-')) << line.toStdString();
        }
    }
}

// Another account under a known name is named with its number and pointed out against the name as the
// member knows it, and the record kept for the name isn't shown as if it were theirs.
TEST(ChallengeSheetTest, AChallengeFromAnotherAccountSaysSo) {
    testing::Member ada;
    const Date now = std::chrono::system_clock::now();
    // The two spellings differ on purpose: the title takes the sender's "hEDY" with the number,
    // the note takes "Hedy" from knownAs.
    ChallengeSheet sheet(ada->apps(),
                         ChallengeInvite{.id = "c1",
                                         .from = "hEDY",
                                         .app = "chess",
                                         .game = "blitz",
                                         .gameName = "Blitz",
                                         .expiresAt = now + 90s,
                                         .otherAccount = 4546,
                                         .knownAs = "Hedy"},
                         [now] { return now; });
    sheet.show();
    // A child of a hidden window reports itself as not visible. Without this wait the check on the
    // note would fail, and the one on the record line would pass for the wrong reason.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    EXPECT_EQ(sheet.findChild<QLabel*>(QStringLiteral("challengeInvitation"))->text(),
              QStringLiteral("hEDY (#4546) has invited you to play Blitz"));
    const auto* note = sheet.findChild<QLabel*>(QStringLiteral("challengeOtherAccount"));
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->text(),
              QStringLiteral("This is a different account from the Hedy you've talked to before."));
    EXPECT_TRUE(note->isVisible());
    EXPECT_FALSE(sheet.recordLine().isVisible());
}

TEST(ChallengeSheetTest, PicturesLightAndDark) {
    testing::Member ada;
    // With the clock held still, any time left that the sheet draws is the same in the light and
    // the dark picture.
    const Date now = std::chrono::system_clock::now();
    testing::saveLightAndDark(
        [&]() -> std::unique_ptr<QWidget> {
            return std::make_unique<ChallengeSheet>(ada->apps(),
                                                    ChallengeInvite{.id = "c1",
                                                                    .from = "n00b",
                                                                    .app = "plonko",
                                                                    .game = "pool",
                                                                    .gameName = "rated 8-Ball",
                                                                    .expiresAt = now + 97s},
                                                    [now] { return now; });
        },
        QStringLiteral("challenge-sheet-hyphenated"));
}

} // namespace
} // namespace velmorin
