// The compose field: the message box's attribute edits and markers, the rich text field's draft,
// spans, cap, keys, paste and undo, and the format bar, driven offscreen with real keystrokes.
#include "app/appearance/appearance_sync.hpp"
#include "app/im/compose_field.hpp"
#include "app/im/message_box.hpp"
#include "app/im/message_text_view.hpp"
#include "app/im/rich_field.hpp"
#include "app/tests/app_test_support.hpp"
#include "app/tests/contrast_support.hpp"
#include "app/tests/least_size_support.hpp"
#include "clientkit/text/formatting_settings.hpp"
#include "protocol/records/text/readable_color.hpp"
#include "protocol/unicode/unicode.hpp"

#include <QClipboard>
#include <QColorDialog>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace velmorin {
namespace {

using Span = TextStyle::Span;

// Spans are half-open: `colored(6, 9, ...)` on "plain red" covers characters 6, 7 and 8, the word
// "red". The other style fields stay at their defaults.
Span colored(int64_t from, int64_t to, std::string color) {
    return Span{.from = from, .to = to, .color = std::move(color)};
}

// A field in a window with a control before and after it, as a conversation window has.
class FieldTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so no test works on a window that was
    // never shown.
    void SetUp() override {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(before);
        layout->addWidget(field);
        layout->addWidget(after);
        // Counts the call and leaves the draft alone, so a test can still see whether Return put
        // anything into the text.
        field->setOnSubmit([this] { ++submitted; });
        window.resize(320, 160);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        view()->setFocus();
    }

    MessageTextView* view() const { return field->view(); }

    // Replaces the whole draft, then waits, so that the box has the new caret before a test calls
    // it directly.
    void load(const std::string& text, const std::vector<Span>& spans = {}) {
        field->setDraft(text, spans);
        settle();
    }

    // Anchors at `from` and puts the caret at `to`; equal values give a bare caret. The box acts
    // on the selection it was last told of, so the wait at the end is part of the helper.
    void select(int from, int to) {
        QTextCursor cursor(view()->document());
        cursor.setPosition(from);
        cursor.setPosition(to, QTextCursor::KeepAnchor);
        view()->setTextCursor(cursor);
        settle();
    }

    // The selection reaches the box one turn later.
    static void settle() { QTest::qWait(5); }

    QWidget window;
    MessageBox box;
    // The three controls are children of `window`, which deletes them. They are built in the order
    // declared, and Qt's default focus chain follows that order, which the Tab test depends on.
    QLineEdit* before = new QLineEdit(&window);
    RichField* field = new RichField(box, &window);
    QLineEdit* after = new QLineEdit(&window);
    int submitted = 0;
};

// `look` answers for the first selected character, while `selectionIsStyled` asks whether any
// selected character carries an attribute. The ranges below are chosen so that the two disagree.
TEST_F(FieldTest, LookAndStyledReadTheFirstSelectedCharacterAndAnyRun) {
    load("plain red", {colored(6, 9, "#ff0000")});
    select(7, 7);
    EXPECT_FALSE(box.look(StyleAttribute::velmorinColor)) << "a caret reads nothing";
    EXPECT_FALSE(box.selectionIsStyled());
    // Characters 3 to 7 are "in re": the first is plain, the last two are red. So there is no
    // colour to report, yet the selection is styled.
    select(3, 8);
    EXPECT_FALSE(box.look(StyleAttribute::velmorinColor)) << "only the first selected character counts";
    EXPECT_TRUE(box.selectionIsStyled());
    select(6, 8);
    EXPECT_EQ(box.look(StyleAttribute::velmorinColor), QStringLiteral("#ff0000"));

    // A value of another type reads as absent.
    QTextCursor odd(view()->document());
    odd.setPosition(0);
    odd.setPosition(2, QTextCursor::KeepAnchor);
    QTextCharFormat number;
    // The attribute normally holds a string such as "large"; here it gets the integer 3, merged
    // straight into the document because the box's own `apply` is given strings.
    number.setProperty(StyleAttributes::property(StyleAttribute::velmorinSize), 3);
    odd.mergeCharFormat(number);
    select(0, 2);
    EXPECT_FALSE(box.look(StyleAttribute::velmorinSize));
    // The attribute still counts as present though its value can't be read, so a selection like
    // this can be cleared.
    EXPECT_TRUE(box.selectionIsStyled());
}

TEST_F(FieldTest, WrapInsertsTheClosingMarkerFirstAndSelectsBetween) {
    load("hello world");
    // At a bare caret the pair goes in at 5 and the caret ends at 6, between the markers, ready
    // for typing.
    select(5, 5);
    box.wrap(QStringLiteral("*"));
    EXPECT_EQ(field->text(), "hello** world");
    EXPECT_EQ(view()->textCursor().position(), 6);

    load("hello");
    // With a marker of two characters the selected 0 to 5 moves to 2 to 7: the same word stays
    // selected, without its markers.
    select(0, 5);
    box.wrap(QStringLiteral("__"));
    EXPECT_EQ(field->text(), "__hello__");
    EXPECT_EQ(view()->textCursor().selectionStart(), 2);
    EXPECT_EQ(view()->textCursor().selectionEnd(), 7);

    load("abcdef", {colored(0, 6, "#ff0000")});
    select(2, 4);
    // The markers take no colour even inside a coloured run. The one span 0 to 6 becomes three,
    // with gaps at 2 and 5 where the asterisks stand.
    box.wrap(QStringLiteral("*"));
    EXPECT_EQ(field->text(), "ab*cd*ef");
    EXPECT_EQ(field->spans(),
              (std::vector{colored(0, 2, "#ff0000"), colored(3, 5, "#ff0000"), colored(6, 8, "#ff0000")}));

    // One undo takes back both markers, spans included.
    view()->undo();
    EXPECT_EQ(field->text(), "abcdef");
    EXPECT_EQ(field->spans(), std::vector{colored(0, 6, "#ff0000")});
}

TEST_F(FieldTest, ApplyAndClearChangeOnlyTheSelectionAndUndoAsOneStep) {
    load("one two three");
    // Attached after `load`, so it counts just what the box changes. `contentsChanged` also fires
    // for a change of format alone, which makes an unwanted restyle visible even when the text is
    // the same.
    QSignalSpy changes(view()->document(), &QTextDocument::contentsChanged);
    select(4, 4);
    box.apply(StyleAttribute::velmorinSize, QStringLiteral("large"));
    EXPECT_EQ(changes.size(), 0) << "an empty selection changes nothing";
    // Told to the box directly, since a text cursor refuses a position past the end of these 13
    // characters. It stands for a selection noted before the text grew shorter.
    box.noteSelection({20, 3});
    box.apply(StyleAttribute::velmorinSize, QStringLiteral("large"));
    EXPECT_EQ(changes.size(), 0) << "nor does one past the end";

    select(0, 13);
    box.apply(StyleAttribute::velmorinColor, QStringLiteral("#00ff00"));
    // The highlight is merged into the colour already there, so "two" ends up with both and the
    // draft reads back as three spans.
    select(4, 7);
    box.apply(StyleAttribute::velmorinBack, QStringLiteral("#ffff00"));
    const std::vector<Span> styled{colored(0, 4, "#00ff00"),
                                   Span{.from = 4, .to = 7, .color = "#00ff00", .back = "#ffff00"},
                                   colored(7, 13, "#00ff00")};
    EXPECT_EQ(field->spans(), styled);
    // Cuts into the runs on both sides of "two". Clearing 3 to 8 takes the colour and the
    // highlight off that range and trims its neighbours to 0 to 3 and 8 to 13.
    select(3, 8);
    box.clear();
    EXPECT_EQ(field->spans(), (std::vector{colored(0, 3, "#00ff00"), colored(8, 13, "#00ff00")}));
    // The clear touched parts of three differently styled runs; a single undo has to bring them
    // all back.
    view()->undo();
    EXPECT_EQ(field->spans(), styled);

    view()->setReadOnly(true);
    box.clear();
    EXPECT_EQ(field->spans(), styled) << "a read-only field refuses";
}

TEST(MessageBoxTest, HexOfPickedColours) {
    EXPECT_EQ(MessageBox::hex(QColor(255, 0, 0)), "#ff0000");
    // The channels lie outside 0 to 1 on purpose. 0.5 is 127.5 of 255 and rounds up to 128, or 80
    // in hex; 1.2 is held to ff and -0.1 to 00.
    EXPECT_EQ(MessageBox::hex(QColor::fromRgbF(0.5F, 1.2F, -0.1F)), "#80ff00");
    // An invalid colour gives no value at all, so it can't be mistaken for black.
    EXPECT_EQ(MessageBox::hex(QColor()), std::nullopt);
    // A box that no field has reported to yet: an empty selection at the start and a fixed
    // starting height.
    MessageBox box;
    EXPECT_EQ(box.selection(), (TextRange{0, 0}));
    EXPECT_DOUBLE_EQ(box.height(), 18);
}

TEST_F(FieldTest, LoadClampsSpansAndStartsAFreshHistory) {
    // One span for each way a range can be wrong in a draft of six characters: -3 to 2 is trimmed
    // to 0 to 2, 4 to 99 to 4 to 6, 8 to 9 lies past the end and is dropped, and 3 to 3 is empty
    // and is dropped.
    load("abcdef", {colored(-3, 2, "#111111"), colored(4, 99, "#222222"), colored(8, 9, "#333333"),
                    colored(3, 3, "#444444")});
    EXPECT_EQ(field->spans(), (std::vector{colored(0, 2, "#111111"), colored(4, 6, "#222222")}));
    // Loading a draft is not an edit the member made, so there must be nothing to undo right after
    // it.
    EXPECT_FALSE(view()->document()->isUndoAvailable());
    load("");
    EXPECT_FALSE(view()->document()->isUndoAvailable()) << "a sent text never comes back";
}

TEST_F(FieldTest, TypingAcrossALineBreakAndSpecialSpacesKeepsTheDraftExact) {
    // A text document keeps the two lines as separate blocks. Reading the spans has to join the
    // runs across the break, which itself counts as one character, giving 0 to 5.
    load("ab\ncd", {colored(0, 5, "#ff0000")});
    EXPECT_EQ(field->spans(), std::vector{colored(0, 5, "#ff0000")}) << "one span over the line break";
    // `QTextDocument::toPlainText` would turn the no-break space into a plain space and the line
    // separator into a newline, so the draft has to be read in a way that keeps both.
    const std::string special = "a\u00A0b\u2028c";
    load(special);
    EXPECT_EQ(field->text(), special);

    // Typed text takes the caret's style; the member's base colour alone makes no span.
    load("");
    // The base colour applies when the text is drawn and is not written into the characters.
    // Yellow can hardly be read on white, so the drawn colour is the adjusted one, not the one
    // set.
    field->setBaseStyle(TextStyle{.color = "#ffff00"});
    QTest::keyClicks(view(), "hi");
    EXPECT_EQ(field->text(), "hi");
    EXPECT_TRUE(field->spans().empty());
    const QTextCharFormat drawn = field->drawn(QTextCharFormat());
    EXPECT_EQ(drawn.foreground().color().name().toStdString(),
              ReadableColor::adjust("#ffff00", "#ffffff", ReadableColor::readableContrast));
}

TEST_F(FieldTest, HighlightsDrawInAReadableColour) {
    struct Case {
        std::string highlight;
        std::string text;
    };
    // The highlight is drawn exactly as picked and the text gives way to it: black on yellow,
    // white on navy.
    for (const Case& test : {Case{"#ffff00", "#000000"}, Case{"#000080", "#ffffff"}}) {
        QTextCharFormat attributes;
        attributes.setProperty(StyleAttributes::property(StyleAttribute::velmorinBack),
                               QString::fromStdString(test.highlight));
        const QTextCharFormat drawn = field->drawn(attributes);
        EXPECT_EQ(drawn.foreground().color().name().toStdString(), test.text) << test.highlight;
        EXPECT_EQ(drawn.background().color().name().toStdString(), test.highlight);
    }
    QTextCharFormat rainbow;
    rainbow.setProperty(StyleAttributes::property(StyleAttribute::velmorinColor), QStringLiteral("rainbow"));
    // `drawn` is given attributes and no position in the text, so a rainbow run comes back in the
    // hue at index 0.
    EXPECT_EQ(field->drawn(rainbow).foreground().color().name().toStdString(),
              ReadableColor::rainbow(0, "#ffffff"));
    QTextCharFormat huge;
    huge.setProperty(StyleAttributes::property(StyleAttribute::velmorinSize), QStringLiteral("huge"));
    // Huge is 1.8 times the 13 pixel base: 23.4, rounded to 23.
    EXPECT_EQ(field->drawn(huge).font().pixelSize(), qRound(13 * 1.8));
}

TEST_F(FieldTest, TheCapKeepsExactly4000Characters) {
    // Five code points, three people and two joiners, that form a single grapheme. A cap that
    // counted code points or UTF-16 units would cut it apart.
    const std::string family = "\U0001F468\u200D\U0001F469\u200D\U0001F467";
    load(std::string(3999, 'a'));
    // The paste goes in at the caret, so the caret is put after the 3999 letters. One place is
    // left: the emoji fills it, and "bc" is cut.
    QTextCursor end(view()->document());
    end.movePosition(QTextCursor::End);
    view()->setTextCursor(end);
    auto* data = new QMimeData;
    data->setText(QString::fromStdString(family + "bc"));
    // The clipboard takes ownership of the data here; the test must not delete it.
    QGuiApplication::clipboard()->setMimeData(data);
    view()->paste();
    EXPECT_EQ(unicode::graphemeCount(field->text()), 4000u);
    EXPECT_EQ(field->text(), std::string(3999, 'a') + family) << "the family emoji counts as one character";
    // Paste and trim have to be one undo step. If they were two, this undo would bring back the
    // overlong text instead of the 3999 letters.
    view()->undo();
    EXPECT_EQ(field->text(), std::string(3999, 'a')) << "the cut belongs to the paste";

    load("");
    QGuiApplication::clipboard()->setText(QString(5000, u'x'));
    view()->paste();
    EXPECT_EQ(field->text().size(), 4000u);
}

TEST_F(FieldTest, PasteTakesPlainTextInTheCaretsStyleAsOneUndoStep) {
    load("red", {colored(0, 3, "#ff0000")});
    // Typed after the red word, these letters take its colour, so the red span runs from 0 to 5
    // before the paste.
    QTest::keyClicks(view(), "dy");
    // The clipboard offers rich and plain forms together, as a browser does. The blue, bold and
    // italic of the HTML must leave no trace, while the line break of the plain text stays.
    auto* data = new QMimeData;
    data->setHtml(QStringLiteral("<b style='color:blue'>bold</b> <i>text</i>"));
    data->setText(QStringLiteral("bold\ntext"));
    QGuiApplication::clipboard()->setMimeData(data);
    view()->paste();
    EXPECT_EQ(field->text(), "reddybold\ntext");
    // Five letters and the nine pasted characters, line break included, make one span of 14 in the
    // caret's red.
    EXPECT_EQ(field->spans(), std::vector{colored(0, 14, "#ff0000")});
    view()->undo();
    EXPECT_EQ(field->text(), "reddy");
    EXPECT_EQ(field->spans(), std::vector{colored(0, 5, "#ff0000")});
}

TEST_F(FieldTest, ReturnSubmitsTabMovesFocusAndNothingIsInserted) {
    load("hello");
    QTest::keyClick(view(), Qt::Key_Return);
    // `Key_Enter` is the keypad's key, which Qt reports apart from Return; both submit.
    QTest::keyClick(view(), Qt::Key_Enter);
    EXPECT_EQ(submitted, 2);
    // With a modifier held, Return neither submits nor breaks the line, so the count stays at 2
    // and the text is unchanged.
    for (const Qt::KeyboardModifier held : {Qt::ShiftModifier, Qt::AltModifier, Qt::ControlModifier}) {
        QTest::keyClick(view(), Qt::Key_Return, held);
    }
    EXPECT_EQ(submitted, 2);
    EXPECT_EQ(field->text(), "hello");
    load("");
    QTest::keyClick(view(), Qt::Key_Return);
    EXPECT_EQ(submitted, 3) << "the owner decides about an empty draft";

    QTest::keyClick(view(), Qt::Key_Tab);
    EXPECT_TRUE(after->hasFocus());
    view()->setFocus();
    // Qt reports Shift+Tab as `Key_Backtab` with Shift held, not as `Key_Tab`.
    QTest::keyClick(view(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(before->hasFocus());
    EXPECT_EQ(field->text(), "");
}

TEST_F(FieldTest, HeightFollowsTheTextUpTo96) {
    load("one line");
    // One line is its font height at 13 pixels, rounded up, plus 2.
    const double line = QFontMetricsF(StyledText::nsFont(std::nullopt, 13)).height();
    EXPECT_DOUBLE_EQ(box.height(), std::ceil(line) + 2);
    // Forty line breaks make 41 lines, far taller than the limit, so the height stops at 96.
    load(std::string(40, '\n'));
    EXPECT_DOUBLE_EQ(box.height(), 96);
}

TEST_F(FieldTest, AfterClearingTheNextCharacterHasNoLeftoverHighlight) {
    load("lit", {Span{.from = 0, .to = 3, .back = "#ffff00"}});
    // Typing at the end of a highlighted run extends the highlight: 0 to 3 becomes 0 to 4. That is
    // right here and would be wrong after the draft is emptied.
    QTest::keyClicks(view(), "x");
    EXPECT_EQ(field->spans(), (std::vector{Span{.from = 0, .to = 4, .back = "#ffff00"}}));
    // An emptied text document can still hold a character format at its caret, so the load has to
    // reset that as well as the text.
    load("");
    QTest::keyClicks(view(), "y");
    EXPECT_TRUE(field->spans().empty());
}

// The whole compose field, format bar included, on settings made anew for each test. The tests
// work the bar's controls and then look in two places: the stored settings and the draft's spans.
class ComposeTest : public ::testing::Test {
protected:
    void SetUp() override {
        compose = new ComposeField(*defaults, QStringLiteral("Say something\u2026"), &window);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(compose);
        window.resize(460, 140);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        compose->field().view()->setFocus();
    }

    template <class T> T* find(const char* name) {
        return testing::child<T>(*compose, QString::fromLatin1(name));
    }

    // The wait lets the selection reach the bar, whose controls act on the stored style or on the
    // selected words depending on it.
    void select(int from, int to) {
        QTextCursor cursor(compose->field().view()->document());
        cursor.setPosition(from);
        cursor.setPosition(to, QTextCursor::KeepAnchor);
        compose->field().view()->setTextCursor(cursor);
        QTest::qWait(5);
    }

    double rainbowOpacity() { return find<QToolButton>("rainbowButton")->property("opacity").toDouble(); }

    // Declared before the window and so destroyed after it: the compose field, a child of the
    // window, works on these settings as long as it lives.
    std::unique_ptr<UserDefaults> defaults = UserDefaults::inMemory();
    QWidget window;
    ComposeField* compose = nullptr;
};

// Whether the field shows every line of its draft: the view as tall as its document laid out at the
// view's width.
bool showsEveryLine(const RichField& field) {
    const QTextEdit& view = *field.view();
    // The height alone could pass while the document is still laid out for an earlier width. The
    // width check makes sure the lines measured are the ones now shown.
    return view.viewport()->height() >= static_cast<int>(std::ceil(view.document()->size().height())) &&
           view.document()->textWidth() == view.viewport()->width();
}

// A draft of a few lines, its window widened, narrowed and widened again with no key pressed: the field is as
// tall as the lines the draft wraps to at each width, never only as it was when the last key was typed.
TEST_F(ComposeTest, ANarrowedWindowsFieldGrowsToTheLinesItsDraftWrapsTo) {
    RichField& field = compose->field();
    QTest::keyClicks(field.view(), QStringLiteral("a draft of a few words that takes a line or so"));
    ASSERT_TRUE(testing::eventually([&] { return showsEveryLine(field); }));
    // The height in the 460 pixel window from `SetUp`; the narrow window must exceed it, and the
    // last resize must come back to exactly this.
    const int wide = field.height();
    // Widened first, as a member drags the window out and back in: the one line it then takes is not
    // the height it keeps once narrowed.
    window.resize(900, window.height());
    ASSERT_TRUE(testing::eventually([&] { return showsEveryLine(field); }));
    window.resize(200, window.height());
    ASSERT_TRUE(testing::eventually([&] { return showsEveryLine(field) && field.height() > wide; }))
        << field.height() << " px for a document of " << field.view()->document()->size().height();
    window.resize(460, window.height());
    EXPECT_TRUE(testing::eventually([&] { return showsEveryLine(field) && field.height() == wide; }))
        << field.height() << " px where it was " << wide;
}

// The window's face changes (a skin's larger one): the draft keeps the member's own face and the height
// it measures in it, as a field made under the new face has.
TEST_F(ComposeTest, TheDraftKeepsItsOwnFaceWhenTheWindowsChanges) {
    RichField& field = compose->field();
    QTest::keyClicks(field.view(), QStringLiteral("a draft"));
    ASSERT_TRUE(testing::eventually([&] { return showsEveryLine(field); }));
    const int before = field.height();
    const QFont own = field.view()->document()->defaultFont();
    QFont larger = window.font();
    larger.setPixelSize(24);
    // Given to every part at once; what they post in turn is delivered here.
    window.setFont(larger);
    QCoreApplication::sendPostedEvents();
    // A `QTextEdit` hands a changed widget font on to its document, which would lay the draft out
    // at 24 pixels. The font and the height are both checked, as either could change without the
    // other.
    EXPECT_EQ(field.view()->document()->defaultFont(), own);
    EXPECT_EQ(field.height(), before);
    EXPECT_TRUE(showsEveryLine(field));
}

TEST_F(ComposeTest, WithoutASelectionTheBarEditsTheStoredStyle) {
    auto* clear = find<QToolButton>("clearButton");
    EXPECT_TRUE(clear->isHidden());
    // A highlight has no stored form for a whole message, so without selected words the group is
    // disabled and its tooltip says what to do.
    EXPECT_FALSE(find<QWidget>("highlightGroup")->isEnabled());
    EXPECT_EQ(find<QWidget>("highlightGroup")->toolTip(),
              QStringLiteral("Select some words to highlight them"));
    EXPECT_EQ(find<QWidget>("sizePicker")->toolTip(),
              QStringLiteral("Your text size (select words to size just them)"));

    find<QToolButton>("colorPicker")->click();
    // The click returns with the dialog open, so the test can find it by name, set a colour and
    // accept it as a member would.
    auto* dialog = compose->findChild<QColorDialog*>(QStringLiteral("colorDialog"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->testOption(QColorDialog::ShowAlphaChannel));
    dialog->setCurrentColor(QColor(0x33, 0x66, 0xff));
    dialog->accept();
    EXPECT_EQ(defaults->string(FormattingSettings::Keys::color), "#3366ff");
    EXPECT_EQ(compose->style(), (TextStyle{.color = "#3366ff"}));
    EXPECT_FALSE(clear->isHidden());
    EXPECT_EQ(clear->toolTip(), QStringLiteral("Back to the standard color"));
    clear->click();
    EXPECT_EQ(defaults->string(FormattingSettings::Keys::color), "");
    EXPECT_TRUE(clear->isHidden());

    // Written to the settings behind the bar's back; the rainbow button must be dim for a plain
    // colour.
    defaults->set(FormattingSettings::Keys::color, "#3366ff");
    auto* rainbow = find<QToolButton>("rainbowButton");
    EXPECT_DOUBLE_EQ(rainbowOpacity(), 0.45);
    rainbow->click();
    EXPECT_EQ(defaults->string(FormattingSettings::Keys::color), "rainbow");
    EXPECT_DOUBLE_EQ(rainbowOpacity(), 1.0);
    // The button is a switch: turning the rainbow on replaced the stored #3366ff, and turning it
    // off leaves no colour rather than restoring that one.
    rainbow->click();
    EXPECT_EQ(defaults->string(FormattingSettings::Keys::color), "") << "not back to the earlier colour";

    auto* size = find<QComboBox>("sizePicker");
    size->setCurrentIndex(size->findData(QStringLiteral("huge")));
    // `setCurrentIndex` from code does not emit `activated`, which Qt keeps for a choice by the
    // user, so the test emits it.
    emit size->activated(size->currentIndex());
    EXPECT_EQ(defaults->string(FormattingSettings::Keys::size), "huge");
    EXPECT_EQ(compose->style(), (TextStyle{.size = "huge"}));
}

TEST_F(ComposeTest, WithASelectionTheBarStylesJustTheWords) {
    compose->setDraft("one two", {});
    // Stored before the selection is made, so the picker has a size to fall back on for words with
    // none of their own.
    defaults->set(FormattingSettings::Keys::size, "small");
    select(4, 7);
    auto* size = find<QComboBox>("sizePicker");
    EXPECT_EQ(size->currentData().toString(), QStringLiteral("small"))
        << "unstyled words show the stored size";
    EXPECT_EQ(size->toolTip(), QStringLiteral("The size of the selected words"));
    emit size->activated(size->findData(QStringLiteral("large")));
    EXPECT_EQ(compose->spans(), (std::vector{Span{.from = 4, .to = 7, .size = "large"}}));
    // Sizing selected words must not change the size the member's later messages will have.
    EXPECT_EQ(defaults->string(FormattingSettings::Keys::size), "small");

    auto* highlight = find<QToolButton>("highlightButton");
    EXPECT_TRUE(find<QWidget>("highlightGroup")->isEnabled());
    // Another switch: the first click adds yellow to the span that already has a size, the second
    // takes it off and leaves the size.
    highlight->click();
    EXPECT_EQ(compose->spans(), (std::vector{Span{.from = 4, .to = 7, .size = "large", .back = "#ffff00"}}));
    highlight->click();
    EXPECT_EQ(compose->spans(), (std::vector{Span{.from = 4, .to = 7, .size = "large"}}));

    // A picked highlight applies and becomes the button's colour.
    find<QToolButton>("highlightPicker")->click();
    auto* dialog = compose->findChild<QColorDialog*>(QStringLiteral("highlightDialog"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->testOption(QColorDialog::ShowAlphaChannel));
    dialog->setCurrentColor(QColor(0, 255, 0));
    dialog->accept();
    EXPECT_EQ(defaults->string(FormattingSettings::Keys::highlight), "#00ff00");
    EXPECT_EQ(compose->spans(), (std::vector{Span{.from = 4, .to = 7, .size = "large", .back = "#00ff00"}}));

    auto* rainbow = find<QToolButton>("rainbowButton");
    rainbow->click();
    EXPECT_EQ(compose->spans().front().color, "rainbow");
    // The bar learns of the restyled selection a turn later, so the button's look is read after a
    // wait.
    QTest::qWait(5);
    EXPECT_DOUBLE_EQ(rainbowOpacity(), 1.0);
    rainbow->click();
    EXPECT_EQ(compose->spans().front().color, std::nullopt);

    auto* clear = find<QToolButton>("clearButton");
    EXPECT_FALSE(clear->isHidden());
    // With words selected, this button strips whatever styling they have, size and highlight here.
    // Without a selection it resets the stored colour instead.
    clear->click();
    EXPECT_TRUE(compose->spans().empty());

    // The font is the whole message's, selection or not.
    auto* font = find<QComboBox>("fontPicker");
    emit font->activated(font->findData(QStringLiteral("mono")));
    EXPECT_EQ(defaults->string(FormattingSettings::Keys::font), "mono");
}

TEST_F(ComposeTest, ShortcutsWrapAndThePromptFollowsTheDraft) {
    auto* prompt = find<QWidget>("composePrompt");
    EXPECT_FALSE(prompt->isHidden());
    // With nothing selected the shortcut inserts an empty pair of asterisks. The draft is then no
    // longer empty, so the prompt has to go.
    QTest::keyClick(compose->field().view(), Qt::Key_B, Qt::ControlModifier);
    EXPECT_EQ(compose->draft(), "**");
    EXPECT_EQ(compose->field().view()->textCursor().position(), 1);
    EXPECT_TRUE(prompt->isHidden());
    compose->setDraft("struck", {});
    select(0, 6);
    QTest::keyClick(compose->field().view(), Qt::Key_X, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(compose->draft(), "~struck~");
    compose->setDraft("", {});
    EXPECT_FALSE(prompt->isHidden());
}

// The prompt is the field's own words, which nothing limits: at the least size of a window holding the
// field and a Send button beside it, in any face and at any scale, it is whole inside the field. The
// field took only what its bar and its view asked, and a group chat at its least size at 2x showed
// "Say something to everyone.." cut.
TEST(ComposePrompt, IsWholeAtTheLeastSizeOfItsWindow) {
    auto defaults = UserDefaults::inMemory();
    for (const QString& prompt :
         {QStringLiteral("Say something\u2026"), QStringLiteral("Say something to everyone\u2026")}) {
        QWidget window;
        auto* compose = new ComposeField(*defaults, prompt, &window);
        // The button takes its width from the same row, which leaves the field, and so the prompt,
        // the least room.
        compose->addTrailing(new QPushButton(QStringLiteral("Send")));
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(compose);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        testing::atLeastSize(window);
        const auto* shown = testing::child<QLabel>(*compose, QStringLiteral("composePrompt"));
        const QWidget* viewport = compose->field().view()->viewport();
        // The prompt can be cut in two ways: by a label narrower than its text, or by a label wide
        // enough that runs past the view's right edge. Both are checked.
        EXPECT_GE(shown->width(), shown->sizeHint().width()) << prompt.toStdString();
        EXPECT_LE(shown->geometry().right(), viewport->rect().right())
            << prompt.toStdString() << " in " << window.width() << " px";
    }
}

// A draft takes the new text colour as soon as the look turns, not at the next key, and the swatch of
// the standard colour the ink of the bar's letters.
TEST_F(ComposeTest, ADraftAndTheSwatchFollowASwitchBetweenLightAndDark) {
    QTest::keyClicks(compose->field().view(), "Hello there");
    const QPalette light = QApplication::palette();
    const QPalette dark = AppearanceSync::palette(true, light);
    // Dark first, then light, so the switch is tested in both directions and the application ends
    // on the palette it started with.
    for (const QPalette& mode : {dark, light}) {
        QApplication::setPalette(mode);
        QTest::qWait(50);
        const QImage picture = testing::drawn(compose->field(), 1);
        const testing::Reading draft = testing::readBox(picture, picture.rect());
        EXPECT_GE(draft.ratio, 4.5) << draft.ink.name().toStdString() << " on "
                                    << draft.ground.name().toStdString();
        // The middle pixel of the 14 pixel icon, clear of any edge. No colour is stored in this
        // test, so the swatch shows the standard one.
        const QImage swatch = find<QToolButton>("colorPicker")->icon().pixmap(14, 14).toImage();
        EXPECT_EQ(swatch.pixelColor(7, 7).name(), mode.color(QPalette::ButtonText).name());
    }
    // A draft held while the field takes no typing (a blocked conversation) reads through a switch, and
    // so does what is typed once it takes typing again.
    const auto reads = [&] {
        const QImage picture = testing::drawn(compose->field(), 1);
        const testing::Reading draft = testing::readBox(picture, picture.rect());
        EXPECT_GE(draft.ratio, 4.5) << draft.ink.name().toStdString() << " on "
                                    << draft.ground.name().toStdString();
    };
    // A disabled widget draws from another colour group of the palette, so text that reads well
    // when enabled proves nothing about this state.
    compose->setEnabled(false);
    for (const QPalette& mode : {dark, light}) {
        QApplication::setPalette(mode);
        QTest::qWait(50);
        reads();
    }
    compose->setEnabled(true);
    QTest::keyClicks(compose->field().view(), " and more");
    reads();
}

TEST_F(ComposeTest, Picture) {
    defaults->set(FormattingSettings::Keys::font, "comic");
    defaults->set(FormattingSettings::Keys::color, "#3366ff");
    // The offsets count the asterisks and the line break: "rainbow" is 23 to 30, "lit" 35 to 38
    // and "big", on the second line, 43 to 46. Changing the sentence means counting again.
    compose->setDraft("Hello *there*, this is rainbow and lit\nand big",
                      {Span{.from = 23, .to = 30, .color = "rainbow"},
                       Span{.from = 35, .to = 38, .back = "#ffff00"},
                       Span{.from = 43, .to = 46, .size = "huge"}});
    // Selecting the rainbow word puts the bar in its selection state for the picture. Nothing is
    // asserted in this test; it saves the screenshots to be looked at.
    select(23, 30);
    testing::saveScreenshots(window, QStringLiteral("compose-field"));
}

} // namespace
} // namespace velmorin
