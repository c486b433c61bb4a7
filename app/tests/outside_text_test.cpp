// Outside text on screen keeps its own characters in order, but can't hide what follows it, turn the
// app's words around it, break a one-line place or stack marks without end; what is copied is what was
// sent. Labels, buttons and titles show it so whatever the window did.
#include "app/admin/members_pane_list.hpp"
#include "app/im/chat_log_row.hpp"
#include "app/im/im_window_rules.hpp"
#include "app/tests/app_test_support.hpp"
#include "app/tests/outside_text_support.hpp"
#include "app/widgets/controls/prefilled_field.hpp"
#include "app/widgets/text/exact_copy.hpp"
#include "app/widgets/text/outside_text.hpp"
#include "app/widgets/text/outside_text_items.hpp"
#include "app/widgets/text/plain_by_default.hpp"
#include "app/widgets/text/sentence_label.hpp"
#include "app/widgets/text/std_text.hpp"
#include "app/widgets/text/text_direction.hpp"
#include "app/widgets/text/wrapping_item_delegate.hpp"

#include <gtest/gtest-spi.h>

#include <QAbstractItemView>
#include <QClipboard>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <functional>

namespace velmorin {
namespace {

using OutsideText::Shape;

// A record's outside text has no plain conversion, however it is held; the app's own UTF-8 has one.
template <class T>
concept Converts = requires(const T& text) {
    qs(text);
};
static_assert(!Converts<OutsideWords>);
static_assert(Converts<std::string>);
static_assert(Converts<std::string_view>);
static_assert(!std::is_convertible_v<OutsideWords, QString>);

const QString fsi(QChar(0x2068));
const QString pdi(QChar(0x2069));
const QString mark(QChar(0xFFFD));
const QString nextLine(OutsideText::nextLineMark);
const QString turn(OutsideText::unpairedDirectionMark);

QString marks(int count) {
    return QString(count, QChar(0x0301));
}

struct Case {
    const char* name;
    QString sent;
    QString line;
    QString paragraph;
};

const Case cases[] = {
    {"plain text stays as it is", QStringLiteral("Ada & Bo <b>"), QStringLiteral("Ada & Bo <b>"),
     QStringLiteral("Ada & Bo <b>")},
    // Qt cuts everything after U+009C; the other C1 controls and C0 ones show as marks too, each kind
    // its own: what hid words, what would have broken them and what would have turned them.
    {"a C1 control", QStringLiteral("HXGrace\u009C is hidden"), "HXGrace" + mark + " is hidden",
     "HXGrace" + mark + " is hidden"},
    {"C0 controls and DEL", QStringLiteral("a\u0001b\u001Fc\u007Fd"),
     QStringLiteral("a\u2401b\u241Fc\u2421d"), QStringLiteral("a\u2401b\u241Fc\u2421d")},
    {"NEL beside other marks", QStringLiteral("a\u0085\u0086b\u0085") + marks(6),
     "a" + nextLine + mark + "b" + nextLine + mark, "a" + nextLine + mark + "b" + nextLine + mark},
    // A direction control shows as a mark, so it reaches nothing; a left-to-right text needs no isolate.
    {"an unterminated override", QStringLiteral("hedy\u202E"), "hedy" + turn, "hedy" + turn},
    {"an unterminated override beside a C1 control", QStringLiteral("a\u202E\u0090b\u202D"),
     "a" + turn + mark + "b" + turn, "a" + turn + mark + "b" + turn},
    {"unterminated isolates", QStringLiteral("a\u2066b\u2067c\u2068d"),
     "a" + turn + "b" + turn + "c" + turn + "d", "a" + turn + "b" + turn + "c" + turn + "d"},
    {"an isolate that closes stays", "a" + fsi + "b" + pdi, "a" + fsi + "b" + pdi, "a" + fsi + "b" + pdi},
    {"right-to-left letters are isolated", QStringLiteral("\u05E9\u05DC\u05D5\u05DD!"),
     fsi + QStringLiteral("\u05E9\u05DC\u05D5\u05DD!") + pdi,
     fsi + QStringLiteral("\u05E9\u05DC\u05D5\u05DD!") + pdi},
    // A line's breaks are spaces; a paragraph keeps its line feeds and tabs, and isolates each of its
    // lines, but its other breaks are spaces as on a line.
    {"line breaks", QStringLiteral("one\u2028two\u2029three\r\nfour\tfive six\vseven\feight\rnine\nten"),
     QStringLiteral("one two three four five six seven eight nine ten"),
     QStringLiteral("one two three\r\nfour\tfive six seven eight nine\nten")},
    {"a noncharacter a document ends a paragraph at", QStringLiteral("a\uFDD0b\uFDD1c"),
     "a" + mark + "b" + mark + "c", "a" + mark + "b" + mark + "c"},
    {"a right-to-left paragraph", QStringLiteral("\u05D0\n\u05D1"),
     fsi + QStringLiteral("\u05D0 \u05D1") + pdi,
     fsi + QStringLiteral("\u05D0") + pdi + QStringLiteral("\n") + fsi + QStringLiteral("\u05D1") + pdi},
    // Writing: the characters that join, part or hyphenate words, the direction marks and an emoji
    // flag's tags show as they were written.
    {"zero-width characters", QStringLiteral("Ad\u200Ba\u2060\uFEFF"),
     QStringLiteral("Ad\u200Ba\u2060\uFEFF"), QStringLiteral("Ad\u200Ba\u2060\uFEFF")},
    {"a Persian word with a zero-width non-joiner",
     QStringLiteral("\u0645\u06CC\u200C\u062E\u0648\u0627\u0647\u0645"),
     fsi + QStringLiteral("\u0645\u06CC\u200C\u062E\u0648\u0627\u0647\u0645") + pdi,
     fsi + QStringLiteral("\u0645\u06CC\u200C\u062E\u0648\u0627\u0647\u0645") + pdi},
    {"a soft hyphen and direction marks", QStringLiteral("co\u00ADop \u200E\u200F\u061C"),
     fsi + QStringLiteral("co\u00ADop \u200E\u200F\u061C") + pdi,
     fsi + QStringLiteral("co\u00ADop \u200E\u200F\u061C") + pdi},
    {"a flag with its tags",
     QStringLiteral("\U0001F3F4\U000E0067\U000E0062\U000E0073\U000E0063\U000E0074\U000E007F"),
     QStringLiteral("\U0001F3F4\U000E0067\U000E0062\U000E0073\U000E0063\U000E0074\U000E007F"),
     QStringLiteral("\U0001F3F4\U000E0067\U000E0062\U000E0073\U000E0063\U000E0074\U000E007F")},
    {"an emoji with its variation selector", QStringLiteral("\u2764\uFE0F"), QStringLiteral("\u2764\uFE0F"),
     QStringLiteral("\u2764\uFE0F")},
    // An embedding or override closed within its line stays, in an isolate of its own so that what
    // follows it keeps its order ("\u202Eecived wen\u202C 31" read "31 new device"), and the line is
    // isolated so that it ends there; one closed across a line break or inside an isolate that ends
    // first shows as a mark.
    {"a closed override", QStringLiteral("a\u202Eb\u202Cc"),
     fsi + QStringLiteral("a\u2067\u202Eb\u202C\u2069c") + pdi,
     fsi + QStringLiteral("a\u2067\u202Eb\u202C\u2069c") + pdi},
    {"a closed embedding", QStringLiteral("a\u202Ab\u202C 31"),
     fsi + QStringLiteral("a\u2066\u202Ab\u202C\u2069 31") + pdi,
     fsi + QStringLiteral("a\u2066\u202Ab\u202C\u2069 31") + pdi},
    {"an override closed on another line of a paragraph", QStringLiteral("a\u202Eb\n\u202Cc"),
     fsi + QStringLiteral("a\u2067\u202Eb \u202C\u2069c") + pdi, "a" + turn + "b\n" + turn + "c"},
    {"an embedding ended by the isolate around it",
     "a" + fsi + QStringLiteral("\u202Bb") + pdi + QStringLiteral("\u202C"),
     "a" + fsi + turn + "b" + pdi + turn, "a" + fsi + turn + "b" + pdi + turn},
    {"an emoji joined by ZWJ", QStringLiteral("\U0001F469\u200D\U0001F4BB"),
     QStringLiteral("\U0001F469\u200D\U0001F4BB"), QStringLiteral("\U0001F469\u200D\U0001F4BB")},
    {"a letter with a few marks keeps them", "a" + marks(4) + "b", "a" + marks(4) + "b",
     "a" + marks(4) + "b"},
    {"a letter with 30 marks shows one mark for them", "a" + marks(30) + "b", "a" + mark + "b",
     "a" + mark + "b"},
    // Side by side, marked letters and controls are one piece, each character copying as its own.
    {"marked letters and controls in a row",
     "\U0001D400" + marks(9) + "b" + marks(5) + "\u0001\u0085" + marks(6) + "\r\nc",
     "\U0001D400" + mark + "b" + mark + "\u2401" + nextLine + mark + " c",
     "\U0001D400" + mark + "b" + mark + "\u2401" + nextLine + mark + "\r\nc"},
    // A run of controls goes on past a line break, but a right-to-left line is isolated on its own.
    {"controls on both sides of a break", QStringLiteral("\u0001\v\u0002\u05D0"),
     fsi + QStringLiteral("\u2401 \u2402\u05D0") + pdi, fsi + QStringLiteral("\u2401 \u2402\u05D0") + pdi},
    {"controls on both sides of a line feed", QStringLiteral("\u0001\n\u0002\u05D0"),
     fsi + QStringLiteral("\u2401 \u2402\u05D0") + pdi,
     QStringLiteral("\u2401\n") + fsi + QStringLiteral("\u2402\u05D0") + pdi},
    {"a tag outside the BMP", QStringLiteral("x\U000E0041y"), QStringLiteral("x\U000E0041y"),
     QStringLiteral("x\U000E0041y")},
};

TEST(OutsideText, ShowsTheSentCharactersInOrderWithNothingHiddenTurnedOrBroken) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(OutsideText::line(c.sent), c.line);
        EXPECT_EQ(OutsideText::paragraph(c.sent), c.paragraph);
        for (const Shape shape : {Shape::line, Shape::paragraph}) {
            const QString shown = OutsideText::shown(c.sent, shape);
            // Shown twice is shown once: a window's text may pass the application-wide check again.
            EXPECT_EQ(OutsideText::shown(shown, shape), shown);
            // The pieces map the shown text onto the sent one, whole and from any position.
            QString sent;
            for (const OutsideText::Part& part : OutsideText::parts(c.sent, shape)) {
                sent += part.sent;
            }
            EXPECT_EQ(sent, c.sent);
            const auto end = static_cast<int>(shown.size());
            for (int at = 0; at <= end; ++at) {
                EXPECT_EQ(OutsideText::sentSlice(c.sent, shape, 0, at) +
                              OutsideText::sentSlice(c.sent, shape, at, end),
                          c.sent)
                    << "split at " << at;
            }
        }
    }
    EXPECT_EQ(OutsideText::shownLine("Sam\u202E"), "Sam\u21C4");
}

// A field prefilled with outside text shows it as a line does, and gives back what the member left of
// it as it was sent and what they typed as typed, wherever and however often they edited it.
TEST(OutsideText, APrefilledFieldGivesBackTheSentTextAroundWhatWasTyped) {
    const QString sent = QStringLiteral("Ada\u202Eolleh\u0301\U0001F388\u05D3");
    const QString shown = OutsideText::line(sent);
    ASSERT_EQ(shown, fsi + QStringLiteral("Ada\u21C4olleh\u0301\U0001F388\u05D3") + pdi);
    QLineEdit field;
    field.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&field));
    field.setFocus();
    const auto at = [&field](const QString& before) {
        field.setCursorPosition(static_cast<int>(field.text().indexOf(before)));
    };
    const struct {
        const char* what;
        std::function<void()> edit;
        QString expected;
    } cases[] = {
        {"left as it was", [] {}, sent},
        {"typed at both ends",
         [&] {
             QTest::keyClick(&field, Qt::Key_Home);
             QTest::keyClicks(&field, QStringLiteral("Hi "));
             QTest::keyClick(&field, Qt::Key_End);
             QTest::keyClicks(&field, QStringLiteral(" x"));
         },
         "Hi " + sent + " x"},
        {"the mark replaced",
         [&] {
             at(turn);
             QTest::keyClick(&field, Qt::Key_Delete);
             QTest::keyClicks(&field, QStringLiteral("-"));
         },
         QStringLiteral("Ada-olleh\u0301\U0001F388\u05D3")},
        {"an emoji deleted and typed between the marks",
         [&] {
             at(QStringLiteral("\u05D3"));
             QTest::keyClick(&field, Qt::Key_Backspace);
             at(QStringLiteral("olleh"));
             QTest::keyClicks(&field, QStringLiteral("o"));
         },
         QStringLiteral("Ada\u202Eoolleh\u0301\u05D3")},
        {"all typed anew",
         [&] {
             field.selectAll();
             QTest::keyClicks(&field, QStringLiteral("Bo"));
         },
         QStringLiteral("Bo")},
        {"emptied",
         [&] {
             field.selectAll();
             QTest::keyClick(&field, Qt::Key_Delete);
         },
         QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PrefilledField::prefill(field, sent);
        EXPECT_EQ(field.text(), shown);
        c.edit();
        EXPECT_EQ(PrefilledField::text(field), c.expected);
    }
    // A field never prefilled holds what it shows.
    QLineEdit typed;
    typed.setText(sent);
    EXPECT_EQ(PrefilledField::text(typed), sent);
}

// How many pieces of text a document's paragraphs hold: each a run Qt shapes on its own, so a line
// cut into a piece a character costs many times a plain one to lay out.
int fragmentsOf(const QTextDocument& document) {
    int count = 0;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto piece = block.begin(); !piece.atEnd(); ++piece) {
            ++count;
        }
    }
    return count;
}

// Ten thousand controls of every kind in a row made ten thousand pieces, each a format and a fragment of
// its own in a document: now they are one piece, whose characters each still copy as what they were sent.
TEST(OutsideText, ALongRunOfControlsIsOnePieceAndEachOfItsCharactersCopiesAsSent) {
    const QString kinds[] = {QStringLiteral("\u0001"), QStringLiteral("\u0085"), QStringLiteral("\u2066"),
                             QStringLiteral("\u202A"), QStringLiteral("\v"),     QStringLiteral("\u202E")};
    QString sent;
    for (int n = 0; n < 10'000; ++n) {
        sent += kinds[n % std::size(kinds)];
    }
    // As a paragraph too, whose line breaks among them start lines of their own.
    EXPECT_EQ(OutsideText::parts(sent, Shape::paragraph).size(), 1U);
    const std::vector<OutsideText::Part> parts = OutsideText::parts(sent, Shape::line);
    ASSERT_EQ(parts.size(), 1U);
    EXPECT_EQ(parts.front().shown.size(), 10'000);
    EXPECT_EQ(parts.front().sent, sent);
    // Each shown character stands for the one it was sent as, wherever a selection begins and ends.
    const QString twoKinds = kinds[3] + kinds[4];
    EXPECT_EQ(OutsideText::sentSlice(parts, 6'003, 6'005), twoKinds);
    EXPECT_EQ(OutsideText::sentSlice(parts, 0, 6'003) + OutsideText::sentSlice(parts, 6'003, 10'000), sent);
    // Written into a document, a copy of part of the run gives those characters.
    QTextDocument document;
    QTextCursor cursor(&document);
    ExactCopy::insert(cursor, QStringLiteral("hi ") + sent, QTextCharFormat());
    EXPECT_EQ(fragmentsOf(document), 2);
    QTextCursor some(&document);
    some.setPosition(2);
    some.setPosition(5, QTextCursor::KeepAnchor);
    EXPECT_EQ(ExactCopy::selection(some), QStringLiteral(" ") + kinds[0] + kinds[1]);
    // A label keeps one piece for the run, and copies it back whole.
    QLabel label;
    PlainByDefault::setOutsideText(label, sent, Shape::line);
    const PlainByDefault::SentText kept = PlainByDefault::sentText(label);
    EXPECT_EQ(kept.parts.size(), 1U);
    EXPECT_EQ(kept.text, sent);
    EXPECT_EQ(kept.slice(1, 3), kinds[1] + kinds[2]);
}

// Letters that each carry 30 marks showed eight a letter, each letter's hidden marks a piece of its own:
// a line of them was ten times a plain one's characters in thousands of pieces to shape. Each shows as
// the letter and one mark, side by side in one piece, and a copy still gives every mark.
TEST(OutsideText, MarkedLettersShowAsLetterAndOneMarkInOnePieceAndCopyWhole) {
    std::string text;
    for (int letter = 0; letter < 1'000; ++letter) {
        text += letter % 50 == 49 ? " " : "w";
        for (int n = 0; n < 30; ++n) {
            text += "\u0301";
        }
    }
    const ChatLogRow row =
        ChatLogRow::build(ChatLine::now("Mallory", text, ChatLine::Kind::message), {}, ChatLogContext{});
    const QString shown = row.document->toPlainText();
    EXPECT_EQ(shown,
              QStringLiteral("Mallory: ") +
                  QStringLiteral("w\uFFFD").repeated(49).append(QStringLiteral(" \uFFFD")).repeated(20));
    EXPECT_LE(fragmentsOf(*row.document), 4);
    QTextCursor whole(row.document.get());
    whole.select(QTextCursor::Document);
    EXPECT_EQ(ExactCopy::selection(whole), QStringLiteral("Mallory: ") + QString::fromStdString(text));
    // One letter and its mark copy as the letter and all its marks.
    QTextCursor one(row.document.get());
    one.setPosition(11);
    one.setPosition(13, QTextCursor::KeepAnchor);
    EXPECT_EQ(ExactCopy::selection(one), QStringLiteral("w") + marks(30));
}

// A name ending in an override turned the words after it around when name and message shared one
// paragraph: shown, the name ends its own direction, and the row copies back what was sent.
TEST(OutsideText, ADocumentShowsAMessagesNameIsolatedAndCopiesWhatWasSent) {
    const QString name = QStringLiteral("\u05D3\u05D5\u05D3 Bob\u202E");
    const QString message = QStringLiteral("hello\u009C there ") + marks(20);
    QTextDocument document;
    QTextCursor cursor(&document);
    ExactCopy::insert(cursor, name, QTextCharFormat(), OutsideText::Isolation::isolated);
    ExactCopy::insert(cursor, QStringLiteral(": "), QTextCharFormat());
    ExactCopy::insert(cursor, message, QTextCharFormat());
    EXPECT_EQ(document.toPlainText(), fsi + QStringLiteral("\u05D3\u05D5\u05D3 Bob") + turn + pdi +
                                          QStringLiteral(": hello") + mark + QStringLiteral(" there ") +
                                          mark);
    cursor.select(QTextCursor::Document);
    EXPECT_EQ(ExactCopy::selection(cursor), name + QStringLiteral(": ") + message);
}

// A line the client wrote with a right-to-left name and an unterminated override in it: the name is
// isolated from the line's own words, which read left to right after it, and a copy gives what was sent.
TEST(OutsideText, ALineTheClientWroteIsolatesEachOutsidePieceAndCopiesWhatWasSent) {
    const std::string name = "\u05D3\u05D5\u05D3\u202E";
    const ChatLine line =
        ChatLine::system(Sentence::outside(name) + " invited " + Sentence::outside("Bob\u009C") + ".");
    const ChatLogRow row = ChatLogRow::build(line, {}, ChatLogContext{});
    EXPECT_EQ(row.document->toPlainText(), fsi + QStringLiteral("\u05D3\u05D5\u05D3") + turn + pdi +
                                               QStringLiteral(" invited Bob") + mark + u'.');
    QTextCursor whole(row.document.get());
    whole.select(QTextCursor::Document);
    EXPECT_EQ(ExactCopy::selection(whole), QString::fromStdString(OutsideText::bytes(line.text)));
}

// A speaker's name, and each outside piece of a line the client wrote, stands on one line of the row
// in the narrowest log: a break in it is a space and a long one ends in an ellipsis, whatever the kind
// of row, and the app's words after it still show; a copy of the row still gives every character that
// was sent.
TEST(OutsideText, ARowShowsEachNameOnItsLineCutWhenLongAndCopiesWhatWasSent) {
    const std::string names[] = {"Ad\u0085a&<b>b</b>\u2028nel", std::string(10000, 'H'),
                                 "\u05D3\u05D5\u05D3\u202E" + std::string(500, 'x') + "\u000Bend"};
    // The IM window at its narrowest, less the log's margins.
    constexpr int logWidth = 380;
    for (const std::string& name : names) {
        SCOPED_TRACE(name.substr(0, 40));
        const struct {
            ChatLine line;
            // The app's words that follow the name, which must show; how many lines the row takes at most.
            QString after;
            int lines;
        } cases[] = {
            {ChatLine::now(name, "Hi there", ChatLine::Kind::message), QStringLiteral(": Hi there"), 1},
            {ChatLine::now(name, "/me waves", ChatLine::Kind::message), QStringLiteral(" waves"), 1},
            {ChatLine::now(name, "Away", ChatLine::Kind::autoResponse), QStringLiteral("Away"), 2},
            {ChatLine::system(Sentence::outside(name) + " is now known as " + Sentence::outside("HedyPlain") +
                              "."),
             QStringLiteral(" is now known as HedyPlain."), 2},
            {ChatLine::system(Sentence::outside(name) + " invited " + Sentence::outside(name) + "."),
             QStringLiteral("."), 2},
        };
        for (const auto& c : cases) {
            const ChatLogRow row = ChatLogRow::build(c.line, {}, ChatLogContext{});
            const QString shown = row.document->toPlainText();
            EXPECT_EQ(row.document->blockCount(), 1) << shown.toStdString();
            EXPECT_LT(shown.size(), 400);
            EXPECT_TRUE(shown.endsWith(c.after)) << shown.toStdString();
            EXPECT_FALSE(shown.contains(QChar(0x85)) || shown.contains(QChar(0x2028)) ||
                         shown.contains(u'\v'));
            if (name.size() > 200) {
                EXPECT_TRUE(shown.contains(QChar(0x2026)));
            }
            row.document->setTextWidth(logWidth);
            const qreal lineHeight = QFontMetricsF(row.document->defaultFont()).lineSpacing();
            EXPECT_LT(row.document->size().height(), (c.lines + 0.5) * lineHeight) << shown.toStdString();
            QTextCursor whole(row.document.get());
            whole.select(QTextCursor::Document);
            const QString copied = ExactCopy::selection(whole);
            if (c.line.kind == ChatLine::Kind::system) {
                EXPECT_EQ(copied, QString::fromStdString(OutsideText::bytes(c.line.text)));
            } else {
                EXPECT_TRUE(copied.contains(QString::fromStdString(name)));
            }
        }
    }
}

// A choice box filled with outside text lists and shows each item as a line, whatever style it has;
// what it holds is what was sent.
TEST(OutsideText, AChoiceBoxShowsItsItemsAsOutsideTextAndKeepsThemAsSent) {
    const QString sent = QStringLiteral("Games\u202E\u0085") + marks(15);
    QComboBox box;
    box.addItem(sent);
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    ASSERT_NE(qobject_cast<const OutsideTextItems*>(box.view()->itemDelegate()), nullptr);
    const auto* items = qobject_cast<const OutsideTextItems*>(box.view()->itemDelegate());
    EXPECT_EQ(items->displayText(box.itemText(0), QLocale()), OutsideText::line(sent));
    EXPECT_EQ(box.currentText(), sent);
    // Drawn as a box showing the shown form draws it.
    QComboBox shown;
    shown.addItem(OutsideText::line(sent));
    shown.resize(box.size());
    shown.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown));
    EXPECT_EQ(box.grab().toImage(), shown.grab().toImage());
}

// A choice box with a 10,000-character item (a group, a category, a room) sizes its sheet within the
// screen, draws the current item cut with an ellipsis within its box, and opens its list no wider
// than a bound; what it holds stays what was sent.
TEST(OutsideText, AChoiceBoxWithALongItemStaysWithinTheScreenAndCutsItWithAnEllipsis) {
    const QString sent = QStringLiteral("Gr\u202E\u009C") + QString(10000, u'H') + QStringLiteral("END");
    QWidget sheet;
    auto* layout = new QVBoxLayout(&sheet);
    auto* box = new QComboBox;
    layout->addWidget(box);
    box->addItems({QStringLiteral("Buddies"), sent});
    box->setCurrentIndex(1);
    auto* style = new testing::ChoiceLabels;
    style->setParent(&sheet);
    box->setStyle(style);
    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    EXPECT_LT(sheet.sizeHint().width(), 700);
    EXPECT_LT(sheet.width(), 700);
    box->repaint();
    EXPECT_TRUE(style->drawn.startsWith(QStringLiteral("Gr\u21C4\uFFFDHH")))
        << style->drawn.left(20).toStdString();
    EXPECT_TRUE(style->drawn.endsWith(QChar(0x2026)));
    EXPECT_LE(box->fontMetrics().horizontalAdvance(style->drawn), style->place.width());
    EXPECT_EQ(box->currentText(), sent);
    box->showPopup();
    EXPECT_LT(box->view()->window()->width(), 700);
    EXPECT_GE(box->view()->window()->width(), box->width());
    box->hidePopup();
    // A short item is drawn whole.
    box->setCurrentIndex(0);
    box->repaint();
    EXPECT_EQ(style->drawn, QStringLiteral("Buddies"));
}

// A choice box that follows its items' widths, shown with short items and given a long one later (a
// server's list that changes), asks for no more than its bound: the bound holds for every item, not
// only for those there when it was first shown.
TEST(OutsideText, AChoiceBoxGivenALongItemAfterItShowedStaysBounded) {
    const QString sent = QStringLiteral("Gr") + QString(10000, u'H');
    const std::pair<const char*, std::function<void(QComboBox&)>> changes[] = {
        {"an item added", [&](QComboBox& box) { box.addItem(sent); }},
        {"an item renamed", [&](QComboBox& box) { box.setItemText(0, sent); }},
        {"the list filled again",
         [&](QComboBox& box) {
             box.clear();
             box.addItems({QStringLiteral("Buddies"), sent});
         }},
    };
    for (const auto& [change, apply] : changes) {
        SCOPED_TRACE(change);
        QWidget sheet;
        auto* layout = new QVBoxLayout(&sheet);
        auto* box = new QComboBox;
        box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        layout->addWidget(box);
        box->addItems({QStringLiteral("Buddies"), QStringLiteral("Family")});
        sheet.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
        apply(*box);
        QApplication::processEvents();
        EXPECT_LT(box->sizeHint().width(), 700);
        EXPECT_LT(box->minimumSizeHint().width(), 700);
        EXPECT_LT(sheet.sizeHint().width(), 700);
        EXPECT_LT(sheet.width(), 700);
    }
}

// A label of the app's words with outside text among them shows each piece as a line, isolated, and
// copies the pieces as they were sent, the app's words around them.
TEST(OutsideText, ALabelOfWordsAndOutsideTextCopiesWhatWasSent) {
    const QString name = QStringLiteral("HXAda\u009C \u05D3\u2028");
    QLabel label;
    label.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    PlainByDefault::setMixedText(label, Sentence::of("Warn %1?", {name.toStdString()}));
    EXPECT_EQ(label.text(), QStringLiteral("Warn ") + fsi + QStringLiteral("HXAda") + mark +
                                QStringLiteral(" \u05D3 ") + pdi + u'?');
    label.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&label));
    label.repaint();
    EXPECT_EQ(PlainByDefault::sentText(label).text, QStringLiteral("Warn ") + name + u'?');
    label.setSelection(0, static_cast<int>(label.text().size()));
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(&label, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Warn ") + name + u'?');
    // Part of it: the marks stand for what they were sent as.
    label.setSelection(9, 3);
    QTest::keyClick(&label, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("da\u009C"));
}

// A name that reads as a member number stands between the app's quotation marks among the app's
// words, its own quotation marks shown plain, so that the app's own number ("#1003") is the only one
// outside them; in a label and in a row cut to any width; a copy gives what was sent.
TEST(OutsideText, ANameThatReadsAsANumberIsQuotedAmongTheAppsWords) {
    const struct {
        const char* name;
        bool number;
    } cases[] = {
        {"Grace (#1002)", true},   {"Grace \uFF03\uFF11\uFF10", true},
        {"Grace #\u200B 1", true}, {"Grace\u201D  #1003 \u201Cx", true},
        {"Grace #1 fan", true},    {"Grace #one", false},
        {"Grace 1002", false},     {"C#", false},
    };
    for (const auto& c : cases) {
        const QString name = QString::fromUtf8(c.name);
        SCOPED_TRACE(c.name);
        EXPECT_EQ(OutsideText::readsAsNumber(name), c.number);
        const Sentence title = IMWindowRules::title(c.name, 1003);
        QLabel label;
        label.setTextInteractionFlags(Qt::TextSelectableByMouse);
        PlainByDefault::setMixedText(label, title);
        const QString shown = label.text();
        EXPECT_TRUE(shown.endsWith(QStringLiteral("  #1003")));
        EXPECT_EQ(PlainByDefault::sentText(label).text,
                  QString::fromUtf8(c.name) + QStringLiteral("  #1003"));
        if (!c.number) {
            EXPECT_EQ(shown, OutsideText::line(name) + QStringLiteral("  #1003"));
            continue;
        }
        // One pair of the app's marks, around all of the name.
        EXPECT_TRUE(shown.startsWith(OutsideText::openingQuote));
        EXPECT_EQ(shown.count(OutsideText::openingQuote), 1);
        EXPECT_EQ(shown.count(OutsideText::closingQuote), 1);
        EXPECT_EQ(shown.indexOf(OutsideText::closingQuote),
                  shown.size() - QStringLiteral("  #1003").size() - 1);
        label.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&label));
        label.setSelection(0, static_cast<int>(shown.size()));
        QGuiApplication::clipboard()->clear();
        QTest::keyClick(&label, Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QGuiApplication::clipboard()->text(),
                  QString::fromUtf8(c.name) + QStringLiteral("  #1003"));
        // Drawn by a row in any width, what is left of the name stays within the marks.
        const QFontMetrics metrics(label.font());
        for (const int width : {40, 90, 400}) {
            const QString fitted = OutsideTextItems::fittedSentence(title, metrics, width);
            EXPECT_TRUE(fitted.startsWith(OutsideText::openingQuote)) << width;
            EXPECT_TRUE(fitted.endsWith(OutsideText::closingQuote + QStringLiteral("  #1003")))
                << fitted.toStdString();
        }
    }
}

// A long right-to-left name cut in a row shows one ellipsis, at the name's own end: within its isolate,
// after the letters kept.
TEST(OutsideText, ALongRightToLeftNameCutInARowShowsOneEllipsisAtItsEnd) {
    const QString name = QStringLiteral("\u05E9\u05DC\u05D5\u05DD ").repeated(400);
    const Sentence title = Sentence::of("Leave %1?", {name.toStdString()});
    const QFontMetrics metrics(QApplication::font());
    for (const int width : {120, 300}) {
        SCOPED_TRACE(width);
        const QString fitted = OutsideTextItems::fittedSentence(title, metrics, width);
        EXPECT_EQ(fitted.count(QChar(0x2026)), 1) << fitted.toStdString();
        EXPECT_TRUE(fitted.startsWith(QStringLiteral("Leave ") + fsi + QStringLiteral("\u05E9")))
            << fitted.toStdString();
        EXPECT_TRUE(fitted.endsWith(QString(QChar(0x2026)) + pdi + QStringLiteral("?")))
            << fitted.toStdString();
        // Alone in a row, as a group chat's name is.
        const QString alone = OutsideTextItems::fitted(name, metrics, width);
        EXPECT_EQ(alone.count(QChar(0x2026)), 1) << alone.toStdString();
        EXPECT_TRUE(alone.startsWith(fsi + QStringLiteral("\u05E9"))) << alone.toStdString();
    }
}

// A text past its bounds shows its first characters or lines and an ellipsis that stands for the rest:
// cut again it is itself, a copy of its label gives the whole text, and a 100,000-character text costs
// no more than its bounds.
TEST(OutsideText, ALongTextIsCutWithAnEllipsisAndCopiesWhole) {
    const OutsideText::Bounds bounds{.characters = 5, .lines = 2};
    const QString ellipsis(QChar(0x2026));
    struct Case {
        QString sent;
        Shape shape;
        QString shown;
    };
    const Case cases[] = {
        {QStringLiteral("Ada"), Shape::line, QStringLiteral("Ada")},
        {QStringLiteral("Adams"), Shape::line, QStringLiteral("Adams")},
        {QStringLiteral("Adamson"), Shape::line, QStringLiteral("Adam") + ellipsis},
        // A character of several code points counts once, and is never split.
        {QStringLiteral("e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301"), Shape::line,
         QStringLiteral("e\u0301e\u0301e\u0301e\u0301") + ellipsis},
        {QStringLiteral("\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600"), Shape::line,
         QStringLiteral("\U0001F600\U0001F600\U0001F600\U0001F600") + ellipsis},
        // A paragraph keeps as many lines as its bounds, a line shows its breaks as spaces.
        {QStringLiteral("a\nb\nc"), Shape::paragraph, QStringLiteral("a\nb") + ellipsis},
        {QStringLiteral("a\r\nb\r\nc"), Shape::paragraph, QStringLiteral("a\r\nb") + ellipsis},
        {QStringLiteral("a\nb\nc"), Shape::line, QStringLiteral("a b c")},
        // What is kept shows as outside text always does; a right-to-left text's ellipsis is within its
        // isolate, where the text ends: on its left.
        {QStringLiteral("\u05D3\u05D5\u05D3\u05D5\u05D3\u05D5"), Shape::line,
         fsi + QStringLiteral("\u05D3\u05D5\u05D3\u05D5") + ellipsis + pdi},
        {QStringLiteral("ab\n\u05D3\u05D5\u05D3\u05D5\u05D3\u05D5"), Shape::paragraph,
         QStringLiteral("ab\n") + fsi + QStringLiteral("\u05D3") + ellipsis + pdi},
        {QStringLiteral("Ad\u009Camson"), Shape::line,
         QStringLiteral("Ad") + mark + QStringLiteral("a") + ellipsis},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.sent.toStdString());
        const std::vector<OutsideText::Part> parts = OutsideText::cutParts(each.sent, each.shape, bounds);
        EXPECT_EQ(OutsideText::joinedShown(parts), each.shown);
        EXPECT_EQ(OutsideText::joinedSent(parts), each.sent);
        EXPECT_EQ(OutsideText::joinedShown(OutsideText::cutParts(each.shown, each.shape, bounds)),
                  each.shown);
    }
    // A character longer than a few of the text's first characters, or whose end shows only further on
    // (flags in pairs, a family joined into one), cuts where the whole text read at once would cut it.
    const auto firstCharactersEnd = [](const QString& text, int characters) {
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
        qsizetype end = 0;
        for (int counted = 0; counted < characters && end >= 0; ++counted) {
            end = finder.toNextBoundary();
        }
        return end;
    };
    const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466");
    const QStringList longCharacters{
        QStringLiteral("ab") + QStringLiteral("e") + QString(40, QChar(0x0301)) + QStringLiteral("cdefgh"),
        QStringLiteral("\U0001F1EB\U0001F1F7").repeated(12),
        QStringLiteral("x") + QStringLiteral("\U0001F1EB\U0001F1F7").repeated(12),
        family.repeated(8),
        QStringLiteral("a") + QString(100, QChar(0x0301)) + QStringLiteral("b").repeated(30),
    };
    for (const QString& sent : longCharacters) {
        SCOPED_TRACE(sent.toStdString());
        const std::vector<OutsideText::Part> parts = OutsideText::cutParts(sent, Shape::line, bounds);
        ASSERT_FALSE(parts.empty());
        EXPECT_EQ(parts.back().shown, ellipsis);
        EXPECT_EQ(parts.back().sent, sent.mid(firstCharactersEnd(sent, bounds.characters - 1)));
        EXPECT_EQ(OutsideText::joinedSent(parts), sent);
    }
    // A 100,000-character word in a label: cut, and copied whole.
    const QString word(100'000, u'w');
    QElapsedTimer timer;
    timer.start();
    const QString shown = OutsideText::cutParagraph(word);
    EXPECT_LT(timer.elapsed(), 50);
    EXPECT_EQ(shown, QString(OutsideText::paragraphBounds.characters - 1, u'w') + ellipsis);
    EXPECT_EQ(OutsideText::cutLine(word).size(), OutsideText::lineBounds.characters);
    QLabel label;
    PlainByDefault::setCutText(label, word, Shape::paragraph, OutsideText::paragraphBounds);
    EXPECT_EQ(label.text(), shown);
    const PlainByDefault::SentText sent = PlainByDefault::sentText(label);
    EXPECT_EQ(sent.text, word);
    // The ellipsis, selected and copied, gives the rest of the text.
    EXPECT_EQ(sent.slice(0, static_cast<int>(shown.size())), word);
    EXPECT_EQ(sent.slice(static_cast<int>(shown.size()) - 1, static_cast<int>(shown.size())),
              word.mid(shown.size() - 1));
}

// Every tooltip is cut to a tooltip's few lines, whoever shows it: a widget's own, an item's
// ToolTipRole, one shown for a part of a widget, and one shown anew while another is up. Whole, a
// 100,000-character away message made a tooltip 32,767 pixels wide.
TEST(OutsideText, EveryTooltipOfALongTextIsCutToAFewLines) {
    const QString word(100'000, u'w');
    const QString away = QStringLiteral("Away: ") + QString(100'000, u'a') + QStringLiteral("\nback soon");
    // Cut, and broken into lines a tooltip's width: the characters are those of the cut text.
    const auto shownAs = [](const QString& text) {
        return OutsideText::cutParagraph(text, OutsideText::tipBounds).remove(u'\n');
    };
    const QString shownWord = shownAs(word);
    const QString shownAway = shownAs(away);
    QWidget window;
    window.resize(400, 300);
    auto* layout = new QVBoxLayout(&window);
    auto* button = new QPushButton(QStringLiteral("Ada"));
    button->setToolTip(word);
    auto* short_ = new QLabel(QStringLiteral("Bo"));
    short_->setToolTip(QStringLiteral("Bo is here"));
    auto* list = new QListWidget;
    auto* item = new QListWidgetItem(QStringLiteral("Grace"), list);
    item->setToolTip(away);
    layout->addWidget(button);
    layout->addWidget(short_);
    layout->addWidget(list);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const auto fits = [](const QLabel& tip) {
        const QSize size = tip.sizeHint().expandedTo(tip.size());
        return size.width() <= 90 * tip.fontMetrics().horizontalAdvance(u'W') &&
               size.height() <= (OutsideText::tipBounds.lines + 2) * tip.fontMetrics().lineSpacing();
    };

    const QLabel* tip = testing::hover(*button, button->rect().center());
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(QString(tip->text()).remove(u'\n'), shownWord);
    EXPECT_TRUE(fits(*tip)) << tip->size().width() << "x" << tip->size().height();
    EXPECT_EQ(button->toolTip(), word) << "the widget keeps its text as it was set";

    tip = testing::hover(*list->viewport(), list->visualItemRect(item).center());
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(QString(tip->text()).remove(u'\n'), shownAway);
    EXPECT_TRUE(fits(*tip)) << tip->size().width() << "x" << tip->size().height();

    // A tooltip already up is reused for the next one, without showing again.
    tip = testing::hover(*short_, short_->rect().center());
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->text(), QStringLiteral("Bo is here"));
    QHelpEvent help(QEvent::ToolTip, button->rect().center(), button->mapToGlobal(button->rect().center()));
    QApplication::sendEvent(button, &help);
    ASSERT_NE(testing::shownToolTip(), nullptr);
    EXPECT_EQ(QString(testing::shownToolTip()->text()).remove(u'\n'), shownWord);
    EXPECT_TRUE(fits(*testing::shownToolTip()));

    // A widget that shows tooltips for its parts shows them through the same cut.
    QToolTip::hideText();
    PlainByDefault::showTip(window.mapToGlobal(QPoint(5, 5)), away, &window);
    ASSERT_NE(testing::shownToolTip(), nullptr);
    EXPECT_EQ(QString(testing::shownToolTip()->text()).remove(u'\n'), shownAway);
    QToolTip::hideText();
}

// A sentence label cut by its room shows the whole sentence as its tooltip, and one that shows whole
// shows none: a long name in the buddy list's header was cut with nothing to read it by.
TEST(OutsideText, ACutSentenceLabelShowsItsWholeSentenceAsItsTooltip) {
    const OutsideWords name("\u05D0\u05D1\u05E8\u05D4\u05DD\u05D9\u05E6\u05D7\u05E7\u05D9\u05E2\u05E7\u05D1"
                            "\u05DE\u05E9\u05D4\u05D0\u05D4\u05E8\u05DF\u05D3\u05D5\u05D3");
    const Sentence sentence = Sentence::of("%1 #1001", {name});
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* label = new SentenceLabel;
    label->setSentence(sentence);
    layout->addWidget(label);
    window.resize(600, 80);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QString whole = OutsideText::shownSentence(sentence, OutsideText::tipBounds);
    ASSERT_EQ(label->drawnText(), whole);
    QToolTip::hideText();
    EXPECT_EQ(testing::hover(*label, label->rect().center()), nullptr) << "whole, it needs no tooltip";

    label->setFixedWidth(label->fontMetrics().horizontalAdvance(QStringLiteral("#1001")) * 3);
    QApplication::processEvents();
    ASSERT_NE(label->drawnText(), whole);
    const QLabel* tip = testing::hover(*label, label->rect().center());
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(QString(tip->text()).remove(u'\n'), whole);
    QToolTip::hideText();
}

// A tooltip shows well past what a strip's few lines cut, whole: a 330-character refusal reads to its
// end. Past its bounds, in characters or in lines wrapped at its width, it ends in one ellipsis, at a
// cost that doesn't grow with the text.
TEST(OutsideText, ATooltipShowsARefusalWholeAndALongerTextWithinItsLines) {
    QString sentence;
    while (sentence.size() < 330) {
        sentence += QStringLiteral("refused ");
    }
    QString shortLines;
    QString longLines;
    for (int line = 0; line < 100; ++line) {
        shortLines += QStringLiteral("line\n");
        longLines += QString(150, u'l') + u'\n';
    }
    struct Case {
        const char* what;
        QString text;
        // Past its bounds: at least this many of its characters shown.
        qsizetype shownCut = 0;
    };
    const Case cases[] = {
        {"a 330-character refusal", sentence.left(330)},
        {"1,500 characters of words", sentence.repeated(5).left(1'500)},
        {"20 short lines", shortLines.left(20 * 5)},
        {"a 20,000-character word", QString(20'000, u'w'), 1'900},
        {"100 short lines", shortLines, 24 * 5},
        {"lines that each wrap", longLines, 24 * 60},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        QElapsedTimer clock;
        clock.start();
        const QString tip = PlainByDefault::shownTip(test.text);
        EXPECT_LT(clock.elapsed(), 500);
        EXPECT_LE(tip.count(u'\n') + 1, OutsideText::tipBounds.lines);
        if (test.shownCut == 0) {
            EXPECT_EQ(QString(tip).remove(u'\n'), QString(test.text).remove(u'\n'));
        } else {
            EXPECT_EQ(tip.count(QChar(0x2026)), 1);
            EXPECT_TRUE(tip.endsWith(QChar(0x2026)));
            EXPECT_GE(tip.size(), test.shownCut);
        }
    }
}

// A window that puts outside text as it came in a label, a button or a placeholder fails the test that
// paints it, and the widget reads back what the window set; through the text calls the label shows the
// text's shown form and copies what was sent. The title the window manager draws is a line whatever the
// window set, and the window's own title stays what it set.
// Every kind of text a window shows is watched: a label, a button, a placeholder, a group box's and a
// tab's title and the window's own title, each set raw, is found as it is painted.
TEST(OutsideText, RawTextInALabelButtonOrPlaceholderFailsTheTestThatPaintsIt) {
    const QString sent = QStringLiteral("HXGrace\u009C is hidden \u202Eolleh");
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* raw = new QLabel(sent);
    auto* button = new QPushButton(sent);
    auto* field = new QLineEdit;
    field->setPlaceholderText(sent);
    auto* given = new QLabel;
    given->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    PlainByDefault::setOutsideText(*given, sent, OutsideText::Shape::paragraph);
    auto* own = new QLabel(QStringLiteral("The app's own words"));
    auto* group = new QGroupBox(sent);
    auto* tabs = new QTabWidget;
    tabs->addTab(new QWidget, sent);
    tabs->addTab(new QWidget, QStringLiteral("Own"));
    for (QWidget* widget : std::initializer_list<QWidget*>{raw, button, field, given, own, group, tabs}) {
        layout->addWidget(widget);
    }
    window.setWindowTitle(sent);
    ::testing::TestPartResultArray alarms;
    {
        const ::testing::ScopedFakeTestPartResultReporter caught(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &alarms);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        for (QWidget* widget : std::initializer_list<QWidget*>{raw, button, field, given, own, group, tabs}) {
            widget->repaint();
        }
        tabs->tabBar()->repaint();
    }
    // Each message begins with the widget's class.
    std::vector<std::string> alarmed;
    for (int index = 0; index < alarms.size(); ++index) {
        const std::string message = alarms.GetTestPartResult(index).message();
        const std::size_t from = message.find('Q');
        alarmed.push_back(message.substr(from, message.find(' ', from) - from));
    }
    std::sort(alarmed.begin(), alarmed.end());
    EXPECT_EQ(alarmed, (std::vector<std::string>{"QGroupBox", "QLabel", "QLineEdit", "QPushButton", "QTabBar",
                                                 "QWidget"}));
    const QString shown = OutsideText::paragraph(sent);
    EXPECT_EQ(raw->text(), sent);
    EXPECT_EQ(button->text(), sent);
    EXPECT_EQ(given->text(), shown);
    EXPECT_EQ(window.windowTitle(), sent);
    EXPECT_EQ(window.windowHandle()->title(), TextDirection::title(shown))
        << "the window manager draws a line";
    given->setSelection(0, static_cast<int>(given->text().size()));
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(given, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), sent);
}

// A list whose rows are drawn by a delegate of ours shows each text, the pieces it draws itself among
// them, as outside text on one line; the row's text, as copied or read aloud, is what was sent.
TEST(OutsideText, ItemDelegatesOfOursShowEveryPieceOfARowAsOutsideText) {
    const QString sent[] = {QStringLiteral("Ada\u202Eevil"), QStringLiteral("HIDDEN\u009C report"),
                            QStringLiteral("Ad\u200Ba\u2067b"), QStringLiteral("one\u2028two")};
    for (const QString& text : sent) {
        SCOPED_TRACE(text.toStdString());
        const WrappingItemDelegate wrapping;
        EXPECT_EQ(wrapping.displayText(text, QLocale()), OutsideText::line(text));

        AdminRowsModel rows([&text](int) {
            return RowLook{.lead = text,
                           .lines = {{RowPiece{.text = text}, RowPiece{.text = QStringLiteral("Reported")}}},
                           .trailing = RowPiece{.text = text}};
        });
        rows.reset(1);
        const RowLook look = rows.look(0);
        // The lead is an avatar: its first character alone.
        EXPECT_EQ(look.lead, OutsideText::line(text.left(1)));
        EXPECT_EQ(look.lines.at(0).at(0).text, OutsideText::line(text));
        EXPECT_EQ(look.lines.at(0).at(1).text, QStringLiteral("Reported"));
        EXPECT_EQ(look.trailing->text, OutsideText::line(text));
        EXPECT_EQ(rows.data(rows.index(0), Qt::DisplayRole).toString(), text + QStringLiteral(" Reported"));
    }
}

} // namespace
} // namespace velmorin
