// The conversation log: fonts behind the style words, what each row says, how handing over new
// lines changes the model, and the log itself between two members on the loopback server, with its
// scrolling and the link gate.
#include "app/appearance/look.hpp"
#include "app/appearance/theme.hpp"
#include "app/im/base_font.hpp"
#include "app/im/chat_log.hpp"
#include "app/im/chat_log_model.hpp"
#include "app/im/chat_log_row.hpp"
#include "app/shell/session_models.hpp"
#include "app/tests/im/im_test_support.hpp"
#include "app/tests/outside_text_support.hpp"
#include "app/widgets/desktop/link_warning.hpp"
#include "app/widgets/text/exact_copy.hpp"
#include "app/widgets/text/plain_by_default.hpp"
#include "app/widgets/text/plain_text.hpp"
#include "clientkit/session/models/account.hpp"
#include "clientkit/session/models/apps.hpp"
#include "clientkit/session/models/conversations.hpp"
#include "clientkit/session/records/challenge_step.hpp"
#include "clientkit/session/session_state.hpp"
#include "clientkit/text/formatting_settings.hpp"

#include <QClipboard>
#include <QFontDatabase>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextLayout>
#include <QToolTip>

namespace velmorin {
namespace {

using testing::TwoMembersTest;

ChatLine lineOf(std::string from, std::string text, ChatLine::Kind kind = ChatLine::Kind::message,
                std::optional<TextStyle> style = std::nullopt) {
    return ChatLine::make({.from = std::move(from),
                           .text = std::move(text),
                           .kind = kind,
                           .time = dateFromSeconds(1'700'000'000),
                           .style = std::move(style)});
}

ChatLogContext lightContext() {
    return {.me = "ada", .background = "#ffffff", .mine = QColor("#0000cc"), .theirs = QColor("#cc0000")};
}

// The format of the character at a position of the row's text.
QTextCharFormat formatAt(const QTextDocument& document, int position) {
    QTextCursor cursor(const_cast<QTextDocument*>(&document));
    cursor.setPosition(position + 1);
    return cursor.charFormat();
}

TEST(BaseFontTest, WordsPickTheirFacesAndOnlyTheLogFontScales) {
    StyledText::logFont.reset();
    StyledText::logFontScale = 1.0;
    const QString comic = QFontDatabase::hasFamily(QStringLiteral("Comic Sans MS"))
                              ? QStringLiteral("Comic Sans MS")
                              : QStringLiteral("Comic Neue");
    const QString script = QFontDatabase::hasFamily(QStringLiteral("Bradley Hand"))
                               ? QStringLiteral("Bradley Hand")
                               : QStringLiteral("Dancing Script");
    EXPECT_TRUE(QFontDatabase::hasFamily(comic)) << "fonts-comic-neue is installed by tools/install-deps";
    EXPECT_TRUE(QFontDatabase::hasFamily(script)) << "fonts-dancingscript is installed by tools/install-deps";
    EXPECT_EQ(StyledText::baseFont("comic", 20, StyledText::LogScale::applied).family(), comic);
    const QFont scriptFont = StyledText::baseFont("script", 20, StyledText::LogScale::applied);
    EXPECT_EQ(scriptFont.family(), script);
    EXPECT_EQ(scriptFont.pixelSize(), 22);
    EXPECT_EQ(StyledText::baseFont("mono", 13, StyledText::LogScale::applied).family(),
              QFontDatabase::systemFont(QFontDatabase::FixedFont).family());

    StyledText::logFont = "DejaVu Serif";
    StyledText::logFontScale = 2.0;
    struct Case {
        std::optional<std::string> word;
        StyledText::LogScale scale;
        QString family;
        int pixels;
    };
    for (const Case& test : {Case{std::nullopt, StyledText::LogScale::applied, "DejaVu Serif", 26},
                             Case{"sans", StyledText::LogScale::applied, "DejaVu Serif", 26},
                             Case{"unknown", StyledText::LogScale::ignored, "DejaVu Serif", 13},
                             Case{"comic", StyledText::LogScale::applied, comic, 13}}) {
        const QFont font = StyledText::baseFont(test.word, 13, test.scale);
        EXPECT_EQ(font.family(), test.family) << test.word.value_or("none");
        EXPECT_EQ(font.pixelSize(), test.pixels) << test.word.value_or("none");
    }
    StyledText::logFont.reset();
    StyledText::logFontScale = 1.0;
}

TEST(ChatLogRowTest, EachKindSaysWhatItShould) {
    struct Case {
        ChatLine line;
        std::string shown;
    };
    ChatLine stored = lineOf("Ada", "later");
    stored.delivery = ChatLine::Delivery::stored();
    ChatLine failed = lineOf("Ada", "lost");
    failed.delivery = ChatLine::Delivery::failed("");
    const std::vector<Case> cases{
        {lineOf("Grace", "hi :-)"), "Grace: hi \U0001F642"},
        {lineOf("Grace", "/me waves"), "* Grace waves"},
        {lineOf("Grace", "/me x"), "* Grace x"},
        {lineOf("Grace", "/me "), "Grace: /me "},
        {lineOf("Grace", "BUZZ!!!", ChatLine::Kind::buzz), "Grace: BUZZ!!!"},
        {lineOf("Grace", "buzzed you", ChatLine::Kind::buzz), "buzzed you"},
        {lineOf("Grace", "out :-)", ChatLine::Kind::autoResponse), "Grace <AUTO-RESPONSE>: out \U0001F642"},
        {lineOf("Grace", "signed off :-)", ChatLine::Kind::system), "signed off :-)"},
        {lineOf("Grace", "slow down :-)", ChatLine::Kind::warning), "\uFFFC slow down :-)"},
        {stored, "Ada: later\n\uFFFC Saved. They'll get it when they sign on."},
        {failed, "Ada: lost\n\uFFFC Not delivered: "},
    };
    for (const Case& test : cases) {
        const ChatLogRow row = ChatLogRow::build(test.line, {}, lightContext());
        EXPECT_EQ(row.document->toPlainText().toStdString(), test.shown);
    }
}

// A line longer than the longest message is drawn cut, and the app's words of a line the client wrote
// all show; a copy of the row gives the whole line as it was sent, in every log (room, IM, group chat
// draw their rows here).
TEST(ChatLogRowTest, ALongLineShowsTheAppsWordsAndCopiesWhole) {
    const std::string message = std::string(5000, 'M') + " MIDDLE " + std::string(4000, 'm') + " TAIL";
    const std::string longName = std::string(10000, 'Q') + "QEND";
    struct Case {
        ChatLine line;
        std::string copied;
        std::string endsWith;
    };
    const std::vector<Case> cases{
        {lineOf("Mallory", message), "Mallory: " + message, "\u2026"},
        {lineOf("Mallory", "/me " + message), "* Mallory " + message, "\u2026"},
        {lineOf("Mallory", message, ChatLine::Kind::autoResponse), "Mallory <AUTO-RESPONSE>: " + message,
         "\u2026"},
        {lineOf("Mallory", message, ChatLine::Kind::system), message, "\u2026"},
        {ChatLine::system(Sentence::outside(longName) + " has joined the room"),
         longName + " has joined the room", " has joined the room"},
        {ChatLine::note("You buzzed " + Sentence::outside(longName) + "!", ChatLine::Kind::buzz),
         "You buzzed " + longName + "!", "!"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.copied.substr(0, 12));
        const ChatLogRow row = ChatLogRow::build(test.line, {}, lightContext());
        const QString shown = row.document->toPlainText();
        EXPECT_LT(shown.size(), 4100);
        EXPECT_TRUE(shown.endsWith(QString::fromStdString(test.endsWith))) << shown.right(40).toStdString();
        QTextCursor all(row.document.get());
        all.select(QTextCursor::Document);
        EXPECT_EQ(ExactCopy::selection(all).toStdString(), test.copied);
    }
}

// What the server said among the client's words (why a challenge failed) reads whole over the lines it
// needs, where a name of the same length is cut to one line; past a few lines what was said is cut too,
// and the app's words after it still show.
TEST(ChatLogRowTest, WhatTheServerSaidReadsWholeWhereANameIsCut) {
    const std::string reason = "the demo world has no game tables, so this game can't start";
    const ChallengeGame game{
        .with = "Alan", .gameLabel = ChallengeGame::labelOf("Blitz", true), .sent = false};
    const auto shownFor = [&](const std::string& message) {
        const ChallengeStep step = ChallengeStep::of(ChallengeState("crashed"), game, {}, {}, message);
        return ChatLogRow::build(ChatLine::system(*step.line), {}, lightContext()).document->toPlainText();
    };
    const QString whole = shownFor(reason);
    EXPECT_TRUE(whole.contains(QString::fromStdString(reason))) << whole.toStdString();
    EXPECT_FALSE(whole.contains(QChar(0x2026))) << whole.toStdString();

    const QString named =
        ChatLogRow::build(ChatLine::system(Sentence::outside(reason) + " has joined the room"), {},
                          lightContext())
            .document->toPlainText();
    EXPECT_TRUE(named.contains(QChar(0x2026))) << named.toStdString();

    // Why a message wasn't delivered, under the member's own line, likewise.
    ChatLine lost = lineOf("Ada", "lost");
    lost.delivery = ChatLine::Delivery::failed(std::string(10'000, 'x') + " END");
    const QString undelivered = ChatLogRow::build(lost, {}, lightContext()).document->toPlainText();
    EXPECT_LT(undelivered.size(), 400);
    EXPECT_FALSE(undelivered.contains(QStringLiteral(" END")));

    const QString endless = shownFor(std::string(10'000, 'r'));
    EXPECT_LT(endless.size(), 400);
    EXPECT_TRUE(endless.contains(QChar(0x2026)));
    EXPECT_TRUE(endless.endsWith(QLatin1Char('.'))) << endless.right(20).toStdString();
}

TEST(ChatLogRowTest, NamesEmotesAndStylesAreDrawnAsTheSenderAndSwitchesAsk) {
    ChatLogContext context = lightContext();
    TextStyle red{.font = "comic", .size = "huge", .color = "#ff0000"};

    // Own lines by name, letter case aside, keep their style even with others' styles off.
    context.switches.showStyles = false;
    const ChatLogRow own =
        ChatLogRow::build(lineOf("ADA", "mine", ChatLine::Kind::message, red), {}, context);
    EXPECT_EQ(formatAt(*own.document, 0).foreground().color(), context.mine);
    EXPECT_EQ(formatAt(*own.document, 5).foreground().color(), QColor("#ff0000"));
    const ChatLogRow theirs =
        ChatLogRow::build(lineOf("Grace", "*theirs*", ChatLine::Kind::message, red), {}, context);
    EXPECT_EQ(theirs.document->toPlainText(), QStringLiteral("Grace: theirs"));
    EXPECT_EQ(formatAt(*theirs.document, 0).foreground().color(), context.theirs);
    const QTextCharFormat plainText = formatAt(*theirs.document, 7);
    EXPECT_EQ(plainText.foreground().color(), QColor("#000000")) << "no colour of the sender's";
    EXPECT_EQ(plainText.font().pixelSize(), 13) << "the base size";
    EXPECT_TRUE(plainText.font().bold()) << "markup stays";

    // An emote: italic in the emote colour; a span that began inside "/me " now starts the action.
    context.switches.showStyles = true;
    TextStyle lit;
    lit.spans = std::vector{TextStyle::Span{.from = 2, .to = 6, .back = "#ffff00"}};
    const ChatLogRow emote =
        ChatLogRow::build(lineOf("Grace", "/me waves", ChatLine::Kind::message, lit), {}, context);
    ASSERT_EQ(emote.document->toPlainText(), QStringLiteral("* Grace waves"));
    const int action = static_cast<int>(std::string("* Grace ").size());
    EXPECT_TRUE(formatAt(*emote.document, 0).fontItalic());
    EXPECT_EQ(formatAt(*emote.document, 0).foreground().color(), QColor("#8c33b3"));
    EXPECT_TRUE(formatAt(*emote.document, action).fontItalic());
    EXPECT_EQ(formatAt(*emote.document, action).background().color(), QColor("#ffff00"));
    EXPECT_EQ(formatAt(*emote.document, action + 1).background().color(), QColor("#ffff00"));
    EXPECT_FALSE(formatAt(*emote.document, action + 2).hasProperty(QTextFormat::BackgroundBrush));
    EXPECT_EQ(formatAt(*emote.document, action + 3).foreground().color(), QColor("#8c33b3"));

    // Emoticons follow their switch; links are anchors and underlined.
    context.switches.emoticons = false;
    const ChatLogRow link = ChatLogRow::build(lineOf("Grace", "see www.example.com :-)"), {}, context);
    EXPECT_EQ(link.document->toPlainText(), QStringLiteral("Grace: see www.example.com :-)"));
    const QTextCharFormat anchor = formatAt(*link.document, 12);
    EXPECT_EQ(anchor.anchorHref(), QStringLiteral("https://www.example.com"));
    EXPECT_TRUE(anchor.font().underline());
}

TEST(ChatLogRowTest, LogLinesActionsTimesAndFading) {
    ChatLogContext context = lightContext();
    ChatLine line = lineOf("Grace", "play?");
    line.action = IMAction{.label = "Join", .url = "https://games.example/t/1", .app = "chess"};
    line.fromLog = true;
    EXPECT_FALSE(ChatLogRow::build(line, {}, context).action) << "no button without a way to open it";
    context.showsActions = true;
    context.switches.showTimestamps = true;
    const ChatLogRow row = ChatLogRow::build(line, {.firstFromLog = true, .lastFromLog = true}, context);
    EXPECT_EQ(row.action->label, "Join");
    EXPECT_TRUE(row.heading);
    EXPECT_TRUE(row.divider);
    EXPECT_DOUBLE_EQ(row.opacity, 0.55);
    EXPECT_FALSE(row.time.isEmpty());
    EXPECT_FALSE(row.tooltip.isEmpty());
    EXPECT_FALSE(ChatLogRow::build(lineOf("Grace", "x", ChatLine::Kind::warning), {}, context).action);

    ChatLine sending = lineOf("Ada", "on its way");
    sending.delivery = ChatLine::Delivery::sending();
    // Faded toward the log, opaque, and still reading as text on it: a line on its way and one read back.
    const QColor ground(QString::fromStdString(context.background));
    const QColor plain = formatAt(*ChatLogRow::build(lineOf("Ada", "on its way"), {}, context).document, 6)
                             .foreground()
                             .color();
    ChatLine readBack = lineOf("Ada", "on its way");
    readBack.fromLog = true;
    for (const ChatLine& fading : {sending, readBack}) {
        const ChatLogRow faded = ChatLogRow::build(fading, {}, context);
        const QColor shown = formatAt(*faded.document, 6).foreground().color();
        EXPECT_EQ(shown.alphaF(), 1);
        EXPECT_LT(ColorMath::contrast(shown, ground), ColorMath::contrast(plain, ground));
        EXPECT_GE(ColorMath::contrast(shown, ground), 4.5);
    }
}

// Where a row's characters are drawn: the line each position falls on.
struct RowLines {
    explicit RowLines(QTextDocument& document) : layout(*document.firstBlock().layout()) {
        (void)document.size();
    }
    int lineOf(int position) const { return layout.lineForTextPosition(position).lineNumber(); }
    const QTextLayout& layout;
};

TEST(ChatLogRowTest, ALinkThatFitsALineMovesWholeAndALongerOneFillsTheLinesItBreaks) {
    const QString link = QStringLiteral("https://games.example.com/t/12");
    const QString longLink =
        QStringLiteral("https://example.com/a-very/long/path/") + QString(90, QLatin1Char('x'));
    for (const QString& sent : {QStringLiteral("spades? we need a 4th ") + link,
                                QStringLiteral("join at ") + link + QStringLiteral(" now")}) {
        const ChatLogRow row = ChatLogRow::build(lineOf("Grace", sent.toStdString()), {}, lightContext());
        QTextDocument& document = *row.document;
        const QString text = document.toPlainText();
        const int from = static_cast<int>(text.indexOf(link));
        const int to = from + static_cast<int>(link.size());
        document.setTextWidth(2000);
        const QTextLine wide = RowLines(document).layout.lineAt(0);
        const int linkWidth = static_cast<int>(std::ceil(wide.cursorToX(to) - wide.cursorToX(from)));
        const int textWidth = static_cast<int>(std::ceil(wide.naturalTextWidth()));
        for (int width = linkWidth + 1; width < textWidth; width += 3) {
            document.setTextWidth(width);
            const RowLines lines(document);
            EXPECT_EQ(lines.lineOf(from), lines.lineOf(to - 1)) << sent.toStdString() << " at " << width;
        }
        EXPECT_EQ(document.toPlainText(), text) << "the text is never changed";
    }

    const ChatLogRow row =
        ChatLogRow::build(lineOf("Grace", ("see " + longLink + " ok").toStdString()), {}, lightContext());
    QTextDocument& document = *row.document;
    document.setTextWidth(4000);
    // Each position's x with the whole text on one line.
    std::vector<qreal> xs;
    for (int position = 0; position < document.characterCount(); ++position) {
        xs.push_back(RowLines(document).layout.lineAt(0).cursorToX(position));
    }
    const auto advance = [&](int from, int to) {
        return xs.at(static_cast<std::size_t>(to)) - xs.at(static_cast<std::size_t>(from));
    };
    for (const int width : {120, 217, 330}) {
        document.setTextWidth(width);
        const RowLines lines(document);
        ASSERT_GE(lines.layout.lineCount(), 3);
        const int linkStart = static_cast<int>(document.toPlainText().indexOf(u'h'));
        EXPECT_EQ(lines.lineOf(linkStart), 1) << "a link longer than a line starts on a line of its own";
        EXPECT_EQ(lines.lineOf(linkStart - 1), 0);
        for (int index = 1; index + 1 < lines.layout.lineCount(); ++index) {
            const QTextLine line = lines.layout.lineAt(index);
            const int end = line.textStart() + line.textLength();
            // A glyph's overhang may keep the last pixel free.
            EXPECT_GT(advance(line.textStart(), end + 1), width - 1)
                << "line " << index << " at " << width << " is filled";
        }
    }
}

TEST(ChatLogModelTest, NewLinesInsertChangesUpdateOneRowAndLogEdgesFollow) {
    ChatLogModel model;
    std::vector<ChatLine> lines{lineOf("Ada", "one"), lineOf("Grace", "two")};
    model.setLines(lines);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

    lines[0].delivery = ChatLine::Delivery::stored();
    lines.push_back(lineOf("Ada", "three"));
    model.setLines(lines);
    ASSERT_EQ(inserted.size(), 1);
    EXPECT_EQ(inserted[0][1].toInt(), 2);
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed[0][0].value<QModelIndex>().row(), 0);

    // Lines read back from the chat log arrive in front; the row that had no heading gains none.
    ChatLine earlier = lineOf("Grace", "from the log");
    earlier.fromLog = true;
    lines.insert(lines.begin(), earlier);
    model.setLines(lines);
    EXPECT_EQ(inserted.size(), 2);
    EXPECT_EQ(inserted[1][1].toInt(), 0);
    EXPECT_EQ(model.edges(0), (ChatLogRow::Edges{.firstFromLog = true, .lastFromLog = true}));
    EXPECT_EQ(model.edges(1), ChatLogRow::Edges{});
    EXPECT_EQ(reset.size(), 0);

    std::swap(lines[1], lines[2]);
    model.setLines(lines);
    EXPECT_EQ(reset.size(), 1);
}

TEST(ChatLogModelTest, AnnouncedRowsAreInsertedOrChangedAndAModelOutOfStepReadsTheWhole) {
    ChatLogModel model;
    std::vector<ChatLine> lines{lineOf("Ada", "one")};
    model.setLines(lines);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

    lines.push_back(lineOf("Grace", "two"));
    lines.push_back(lineOf("Grace", "three"));
    model.linesAppended(lines, 1, 2);
    ASSERT_EQ(inserted.size(), 1);
    EXPECT_EQ(inserted[0][1].toInt(), 1);
    EXPECT_EQ(inserted[0][2].toInt(), 2);
    EXPECT_EQ(model.line(2).text, "three");

    lines[1].delivery = ChatLine::Delivery::failed("no");
    model.linesChanged(lines, 1, 1);
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed[0][0].value<QModelIndex>().row(), 1);
    EXPECT_EQ(model.line(1).delivery, lines[1].delivery);

    // A row announced past what it holds: it missed a change, and reads the lines again.
    lines.push_back(lineOf("Grace", "four"));
    lines.push_back(lineOf("Grace", "five"));
    model.linesAppended(lines, 4, 4);
    EXPECT_EQ(model.lines(), lines);
    EXPECT_EQ(reset.size(), 0);
    EXPECT_EQ(model.rowCount(), 5);

    // A line that came late goes in as its row among the others, which keep theirs.
    lines.insert(lines.begin() + 1, lineOf("Ada", "one and a half"));
    model.linesInserted(lines, 1, 1);
    ASSERT_EQ(inserted.size(), 3);
    EXPECT_EQ(inserted[2][1].toInt(), 1);
    EXPECT_EQ(inserted[2][2].toInt(), 1);
    EXPECT_EQ(model.lines(), lines);
    EXPECT_EQ(reset.size(), 0);
    // One announced where the model's rows around it are not those lines: the whole is read.
    lines.insert(lines.begin() + 3, lineOf("Ada", "unannounced"));
    lines.insert(lines.begin() + 1, lineOf("Ada", "late"));
    model.linesInserted(lines, 1, 1);
    EXPECT_EQ(model.lines(), lines);
}

// A conversation keeping its newest lines drops the oldest, often with a new line at the end: the
// dropped rows are removed and the new one inserted, never a reset, and the heading of the lines read
// back from the chat log moves to the first of them that stays.
TEST(ChatLogModelTest, TheOldestLinesDroppedAreRemovedRows) {
    ChatLogModel model;
    std::vector<ChatLine> lines;
    for (int n = 0; n < 6; ++n) {
        lines.push_back(lineOf("Grace", "line " + std::to_string(n)));
        lines.back().fromLog = n < 3;
    }
    model.setLines(lines);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

    lines.erase(lines.begin(), lines.begin() + 2);
    lines.push_back(lineOf("Grace", "line 6"));
    model.setLines(lines);
    ASSERT_EQ(removed.size(), 1);
    EXPECT_EQ(removed[0][1].toInt(), 0);
    EXPECT_EQ(removed[0][2].toInt(), 1);
    ASSERT_EQ(inserted.size(), 1);
    EXPECT_EQ(inserted[0][1].toInt(), 4);
    EXPECT_EQ(model.lines(), lines);
    EXPECT_EQ(model.edges(0), (ChatLogRow::Edges{.firstFromLog = true, .lastFromLog = true}));
    ASSERT_EQ(changed.size(), 1) << "the row that gained the heading";
    EXPECT_EQ(changed[0][0].value<QModelIndex>().row(), 0);

    // Lines that aren't the kept ones' continuation (another conversation) read the whole again.
    model.setLines({lineOf("Ada", "elsewhere"), lines.back()});
    EXPECT_EQ(reset.size(), 1);
    EXPECT_EQ(removed.size(), 1);
}

// Draws the log once so that the rows in view are laid out.
void settle(ChatLog& log) {
    log.viewport()->repaint();
    QTest::qWait(20);
}

class ChatLogTest : public TwoMembersTest {
protected:
    void SetUp() override {
        TwoMembersTest::SetUp();
        window.resize(360, 260);
        gate = new LinkWarning(&window, SessionModels::server(*ada));
        log = new ChatLog(*ada.defaults, *gate, &window);
        log->resize(window.size());
        log->setMe(ada->account().screenName());
        connect();
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // The log follows Grace's conversation as the model announces its rows.
    void connect() {
        Conversations& talks = ada.client->conversations();
        QObject::connect(&talks, &Conversations::linesAppended, log,
                         [this, &talks](const std::string& key, int first, int last) {
                             if (key == "grace") {
                                 log->linesAppended(talks.linesOf(key), first, last);
                             }
                         });
        QObject::connect(&talks, &Conversations::linesChanged, log,
                         [this, &talks](const std::string& key, int first, int last) {
                             if (key == "grace") {
                                 log->linesChanged(talks.linesOf(key), first, last);
                             }
                         });
        QObject::connect(&talks, &Conversations::linesReplaced, log, [this, &talks](const std::string& key) {
            if (key == "grace") {
                log->setLines(talks.linesOf(key));
            }
        });
    }

    QWidget window;
    LinkWarning* gate = nullptr;
    ChatLog* log = nullptr;
};

TEST_F(ChatLogTest, StyledMessagesAndEmotesArriveAndDrawAsSent) {
    TextStyle style{.font = "comic", .color = "#00aa00"};
    grace.defaults->set(FormattingSettings::Keys::color, "#00aa00");
    grace.defaults->set(FormattingSettings::Keys::font, "comic");
    grace->sendIM("Ada", "*hello* there", {});
    grace->sendIM("Ada", "/me waves", {TextStyle::Span{.from = 4, .to = 9, .back = "#ffff00"}});
    ASSERT_TRUE(testing::eventually([&] { return log->model().rowCount() == 2; }));
    settle(*log);

    const ChatLogRow hello = log->rowFor(0);
    EXPECT_EQ(hello.document->toPlainText(), QStringLiteral("Grace: hello there"));
    const QTextCharFormat bold = formatAt(*hello.document, 7);
    EXPECT_TRUE(bold.font().bold());
    EXPECT_EQ(bold.font().family(),
              StyledText::baseFont("comic", 13, StyledText::LogScale::applied).family());
    EXPECT_NE(bold.foreground().color(), QColor("#000000"));
    const ChatLogRow waves = log->rowFor(1);
    EXPECT_EQ(waves.document->toPlainText(), QStringLiteral("* Grace waves"));
    EXPECT_EQ(formatAt(*waves.document, 8).background().color(), QColor("#ffff00"));

    // With others' styles off every open log redraws without them; markup stays.
    ada.defaults->set(FormattingSettings::Keys::showOthers, false);
    const ChatLogRow plain = log->rowFor(0);
    EXPECT_TRUE(formatAt(*plain.document, 7).font().bold());
    EXPECT_EQ(formatAt(*plain.document, 7).foreground().color(), QColor("#000000"));
    EXPECT_NE(formatAt(*plain.document, 7).font().family(),
              StyledText::baseFont("comic", 13, StyledText::LogScale::applied).family());
}

TEST_F(ChatLogTest, ADeliveryChangeDoesNotScrollANewLineGlides) {
    for (int i = 0; i < 30; ++i) {
        grace->sendIM("Ada", "line " + std::to_string(i), {});
    }
    ASSERT_TRUE(testing::eventually([&] { return log->model().rowCount() == 30; }));
    ASSERT_TRUE(testing::eventually([&] { return !log->isGliding(); }));
    settle(*log);
    QScrollBar* bar = log->verticalScrollBar();
    EXPECT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), bar->maximum()) << "the newest line is in view";

    // The member's own line goes out "sending" and turns "delivered": one new last line, then a change.
    bar->setValue(bar->maximum() / 2);
    const int middle = bar->value();
    std::vector<ChatLine> lines = ada.linesWith("grace");
    lines.back().delivery = ChatLine::Delivery::sending();
    QObject::disconnect(ada.client.get(), nullptr, log, nullptr);
    log->setLines(lines);
    EXPECT_FALSE(log->isGliding());
    lines.back().delivery = ChatLine::Delivery::delivered();
    log->setLines(lines);
    settle(*log);
    EXPECT_FALSE(log->isGliding());
    EXPECT_EQ(bar->value(), middle);

    connect();
    ada->sendIM("Grace", "a new line", {});
    ASSERT_TRUE(testing::eventually([&] { return log->model().rowCount() == 31; }));
    EXPECT_TRUE(log->isGliding());
    ASSERT_TRUE(testing::eventually([&] { return !log->isGliding(); }));
    settle(*log);
    EXPECT_EQ(bar->value(), bar->maximum());
}

TEST_F(ChatLogTest, LinksPassTheGate) {
    const std::string server = "https://127.0.0.1:8443/rules";
    grace->sendIM("Ada", "rules " + server, {});
    const std::string outside = "http://example.com/a-very/long/path/" + std::string(220, 'x');
    grace->sendIM("Ada", "see " + outside + ".", {});
    ASSERT_TRUE(testing::eventually([&] { return log->model().rowCount() == 2; }));
    ASSERT_TRUE(testing::eventually([&] { return !log->isGliding(); }));
    settle(*log);

    // Where a link is drawn: the position of its text in the row's document.
    const auto pointOf = [&](int row, int position) {
        const ChatLogRow drawn = log->rowFor(row);
        drawn.document->setTextWidth(log->rowRect(row).width());
        // Laid out now, so that its lines can be asked.
        (void)drawn.document->size();
        QTextCursor cursor(drawn.document.get());
        cursor.setPosition(position);
        const QTextBlock block = cursor.block();
        const QTextLine line = block.layout()->lineForTextPosition(position - block.position());
        const QPointF at(line.cursorToX(position - block.position()) + 3, line.y() + line.height() / 2);
        return log->rowRect(row).topLeft() + at.toPoint();
    };
    const QPoint serverLink = pointOf(0, static_cast<int>(std::string("Grace: rules ").size()) + 2);
    ASSERT_EQ(log->linkAt(serverLink), QString::fromStdString(server));
    QTest::mouseClick(log->viewport(), Qt::LeftButton, {}, serverLink);
    EXPECT_EQ(links->opened, std::vector<std::string>{server}) << "a secure page of the member's own server";
    EXPECT_EQ(gate->alert(), nullptr);

    const QPoint outsideLink = pointOf(1, static_cast<int>(std::string("Grace: see ").size()) + 2);
    ASSERT_EQ(log->linkAt(outsideLink), QString::fromStdString(outside));
    QTest::mouseClick(log->viewport(), Qt::LeftButton, {}, outsideLink);
    ASSERT_NE(gate->alert(), nullptr);
    EXPECT_EQ(gate->alert()->text(), QStringLiteral("Open example.com?"));
    EXPECT_TRUE(PlainText::sentInformativeText(*gate->alert())
                    .contains(QStringLiteral("It isn't a secure (https) page.")));
    QPushButton* copy = nullptr;
    for (QAbstractButton* button : gate->alert()->buttons()) {
        if (button->text() == QStringLiteral("Copy Link")) {
            copy = qobject_cast<QPushButton*>(button);
        }
    }
    ASSERT_NE(copy, nullptr);
    copy->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), outside) << "the whole link, never cut";
    EXPECT_FALSE(gate->pending());
    EXPECT_EQ(links->opened.size(), 1u);

    // The row under the pointer becomes a read-only text view to select and copy from.
    QTest::mouseMove(log->viewport(), outsideLink);
    ASSERT_NE(log->rowEditor(), nullptr);
    EXPECT_TRUE(log->rowEditor()->isReadOnly());
    EXPECT_TRUE(log->rowEditor()->toPlainText().startsWith(QStringLiteral("Grace: see http")));
}

TEST_F(ChatLogTest, ALinkMovedWholeToTheNextLineIsCopiedAsItWasSent) {
    const std::string sent = "spades? we need a 4th https://games.example.com/t/12";
    grace->sendIM("Ada", sent, {});
    ASSERT_TRUE(testing::eventually([&] { return log->model().rowCount() == 1; }));
    ASSERT_TRUE(testing::eventually([&] { return !log->isGliding(); }));
    settle(*log);

    QTest::mouseMove(log->viewport(), log->rowRect(0).topLeft() + QPoint(20, 6));
    QTextEdit* editor = log->rowEditor();
    ASSERT_NE(editor, nullptr);
    // The row as the member sees it, laid out at the log's width: the link whole on a line of its own.
    const QTextLayout& layout = *editor->document()->firstBlock().layout();
    const QString shown = editor->toPlainText();
    const int link = static_cast<int>(shown.indexOf(QStringLiteral("https://")));
    ASSERT_GE(layout.lineCount(), 2);
    EXPECT_EQ(layout.lineForTextPosition(link).textStart(), link);
    EXPECT_EQ(layout.lineForTextPosition(link).textStart() + layout.lineForTextPosition(link).textLength(),
              shown.size());

    QGuiApplication::clipboard()->clear();
    QTest::keyClick(editor->viewport(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(editor->viewport(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "Grace: " + sent);
}

// What was sent comes back from a copy of the row, character for character.
TEST_F(ChatLogTest, ACopyOfALineGivesBackItsCharactersAsSent) {
    const QString texts[] = {QStringLiteral("a\u00A0b\u2028c"), testing::exactCharacters,
                             QStringLiteral("zero\u200Bwidth \u05E9\u05DC\u05D5\u05DD e\u0301")};
    int row = 0;
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        grace->sendIM("Ada", text.toStdString(), {});
        ASSERT_TRUE(testing::eventually([&] { return log->model().rowCount() == row + 1; }));
        ASSERT_TRUE(testing::eventually([&] { return !log->isGliding(); }));
        settle(*log);
        // Two points: a move to where the pointer already is (another test left it there) moves nothing.
        QTest::mouseMove(log->viewport(), log->rowRect(row).topLeft() + QPoint(28, 4));
        QTest::mouseMove(log->viewport(), log->rowRect(row).topLeft() + QPoint(20, 6));
        QTextEdit* editor = log->rowEditor();
        ASSERT_NE(editor, nullptr);
        QGuiApplication::clipboard()->clear();
        QTest::keyClick(editor->viewport(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(editor->viewport(), Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Grace: ") + text);
        // A click lets the selection go, and with it the row.
        QTest::mouseClick(editor->viewport(), Qt::LeftButton, {}, QPoint(1, 1));
        ++row;
    }
}

// A row selected in the editor over it goes with the row: a log read again, emptied or a line
// replaced leaves no editor painted over a row that is gone.
TEST_F(ChatLogTest, TheRowEditorGoesWhenItsRowIsResetOrReplaced) {
    grace->sendIM("Ada", "first", {});
    grace->sendIM("Ada", "second", {});
    ASSERT_TRUE(testing::eventually([&] { return log->model().rowCount() == 2; }));
    ASSERT_TRUE(testing::eventually([&] { return !log->isGliding(); }));
    settle(*log);
    const std::vector<ChatLine> sent = ada.client->conversations().linesOf("grace");
    std::vector<ChatLine> edited = sent;
    edited[1].text = "second, edited";
    const struct {
        const char* what;
        std::function<void()> change;
    } cases[] = {
        {"the log emptied", [&] { log->setLines({}); }},
        {"the log read again as other lines",
         [&] {
             std::vector<ChatLine> others = sent;
             for (ChatLine& line : others) {
                 line.id = QUuid::createUuid();
             }
             log->setLines(others);
         }},
        {"the line replaced", [&] { log->linesChanged(edited, 1, 1); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        log->setLines(sent);
        settle(*log);
        // Two points: a move to where the pointer already is moves nothing.
        QTest::mouseMove(log->viewport(), log->rowRect(1).topLeft() + QPoint(28, 4));
        QTest::mouseMove(log->viewport(), log->rowRect(1).topLeft() + QPoint(20, 6));
        QTextEdit* editor = log->rowEditor();
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        ASSERT_TRUE(editor->textCursor().hasSelection());
        c.change();
        settle(*log);
        EXPECT_EQ(log->rowEditor(), nullptr);
        // Moving on shows the row now under the pointer, as it is now.
        if (log->model().rowCount() > 1) {
            QTest::mouseMove(log->viewport(), log->rowRect(1).topLeft() + QPoint(28, 4));
            QTest::mouseMove(log->viewport(), log->rowRect(1).topLeft() + QPoint(20, 6));
            ASSERT_NE(log->rowEditor(), nullptr);
            EXPECT_EQ(log->rowEditor()->toPlainText(), log->rowFor(1).document->toPlainText());
        }
    }
}

TEST_F(ChatLogTest, TheGateDropsWhatIsNoWebLinkAndAsksAgainForANewerLink) {
    for (const std::string link : {"mailto:grace@example.com", "file:///etc/passwd", "velmorin://room/lobby",
                                   "www.example.com", "javascript:alert(1)"}) {
        EXPECT_EQ(gate->handle(link), LinkWarningText::Outcome::dropped) << link;
    }
    EXPECT_EQ(gate->alert(), nullptr);
    EXPECT_TRUE(links->opened.empty());

    EXPECT_EQ(gate->handle("HTTPS://127.0.0.1/x"), LinkWarningText::Outcome::openedAtOnce);
    EXPECT_EQ(gate->handle("https://first.example/"), LinkWarningText::Outcome::asked);
    QPointer<QMessageBox> first = gate->alert();
    EXPECT_EQ(gate->handle("https://second.example/"), LinkWarningText::Outcome::asked);
    EXPECT_EQ(gate->pending(), "https://second.example/");
    EXPECT_EQ(gate->alert()->text(), QStringLiteral("Open second.example?"));
    QTest::qWait(10);
    EXPECT_TRUE(first.isNull() || !first->isVisible());
    for (QAbstractButton* button : gate->alert()->buttons()) {
        if (button->text() == QStringLiteral("Open")) {
            button->click();
            break;
        }
    }
    EXPECT_EQ(links->opened, (std::vector<std::string>{"https://127.0.0.1/x", "https://second.example/"}));
    EXPECT_EQ(gate->alert(), nullptr);
}

TEST_F(ChatLogTest, TheSessionsPendingLinkIsAskedAboutAndCleared) {
    QWidget main;
    LinkWarning::watchPendingLink(&main, ada->apps(), SessionModels::server(*ada));
    ada->apps().setPendingLink("https://app.example/elsewhere");
    EXPECT_FALSE(ada->apps().pendingLink());
    auto* alert = main.findChild<QMessageBox*>(QStringLiteral("linkWarning"));
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->text(), QStringLiteral("Open app.example?"));
}

// A log of Ada's in a window of its own, not yet shown.
struct LogInWindow {
    std::unique_ptr<UserDefaults> defaults = UserDefaults::inMemory();
    QWidget window;
    LinkWarning gate{&window, [] { return std::nullopt; }};
    ChatLog log{*defaults, gate, &window};

    LogInWindow() {
        window.resize(440, 300);
        log.resize(window.size());
        log.setMe("Ada");
    }
};

// An app button's address is the sender's: its tooltip draws it as its own characters.
TEST(ChatLogOutsideText, AnAppButtonsTooltipShowsItsAddressAsItsOwnCharacters) {
    LogInWindow shown;
    ChatLog& log = shown.log;
    QWidget& window = shown.window;
    log.setOpenAction([](const IMAction&) {});
    ChatLine app = lineOf("Grace", "want a game?");
    const std::string url = "https://chess.example/t/1?<img src=x width=900><h1>Big</h1>";
    app.action = IMAction{.label = "Join Chess", .url = url, .app = "chess"};
    log.setLines({app});
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    settle(log);
    const QRect button = log.buttonRect(0);
    ASSERT_FALSE(button.isEmpty());
    const QLabel* tip = testing::hover(*log.viewport(), button.center());
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->text(), QString::fromStdString(url));
    EXPECT_FALSE(PlainByDefault::drawsMarkup(*tip));
    EXPECT_LT(tip->width(), 900);
    QToolTip::hideText();
}

// An app button's title from the sender is cut within the log's width: a 10,000-character one stays a
// button inside the log, where a short one keeps its own width.
TEST(ChatLogOutsideText, AnAppButtonsLongTitleIsCutWithinTheLog) {
    LogInWindow shown;
    ChatLog& log = shown.log;
    log.setOpenAction([](const IMAction&) {});
    const auto buttonFor = [&](const std::string& label) {
        ChatLine app = lineOf("Grace", "want a game?");
        app.action = IMAction{.label = label, .url = "https://chess.example/t/1", .app = "chess"};
        log.setLines({app});
        settle(log);
        return log.buttonRect(0);
    };
    shown.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown.window));
    const QRect shortButton = buttonFor("Join Chess");
    const QRect longButton = buttonFor("Join " + std::string(10'000, 'w'));
    ASSERT_FALSE(shortButton.isEmpty());
    EXPECT_LT(shortButton.width(), 150);
    EXPECT_GT(longButton.width(), shortButton.width());
    EXPECT_LE(longButton.right(), log.viewport()->width());
}

// A game table's button is the client's "Join " before the game's name: however long the name and
// whichever way it reads, "Join " opens the title, outside the name's own isolation.
TEST(ChatLogOutsideText, AGameTablesButtonKeepsTheClientsJoinBeforeTheName) {
    LogInWindow shown;
    ChatLog& log = shown.log;
    log.setOpenAction([](const IMAction&) {});
    shown.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown.window));
    const std::pair<std::string, QString> games[] = {
        {"\u05E9\u05D7\u05DE\u05D8", QStringLiteral("Join \u2068")},
        {"\u05D0\u202E" + std::string(10'000, 'w'), QStringLiteral("Join \u2068")},
        {"Blitz", QStringLiteral("Join Blitz")},
    };
    for (const auto& [game, opening] : games) {
        SCOPED_TRACE(game.substr(0, 8));
        const Sentence label = "Join " + Sentence::outside(game);
        ChatLine table = ChatLine::system(
            "Your table is ready.",
            IMAction{.label = label.text, .url = "https://chess.example/t/1", .app = "chess"});
        table.actionOutside = label.spans;
        log.setLines({table});
        settle(log);
        const QString title = log.buttonTitle(0);
        EXPECT_TRUE(title.startsWith(opening)) << title.left(12).toStdString();
        EXPECT_LE(log.buttonRect(0).right(), log.viewport()->width());
    }
}

// Lines that come in one read of the server glide once, after the read: only the rows the glide's end
// shows are laid out before it starts, those above as it passes them, and it ends on the newest.
TEST(ChatLogKeptRows, ABurstOfLongLinesGlidesOnceToTheNewest) {
    LogInWindow shown;
    ChatLog& log = shown.log;
    std::vector<ChatLine> lines{lineOf("Grace", "hello")};
    log.setLines(lines);
    shown.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown.window));
    settle(log);
    const int before = log.rowsBuilt();
    constexpr int burst = 40;
    for (int n = 1; n <= burst; ++n) {
        lines.push_back(lineOf("Grace", std::to_string(n) + " " + std::string(4'000, 'w')));
        log.linesAppended(lines, n, n);
    }
    EXPECT_EQ(log.rowsBuilt(), before) << "nothing is laid out while the read goes on";
    EXPECT_TRUE(log.isGliding());
    QCoreApplication::processEvents();
    EXPECT_LE(log.rowsBuilt() - before, 3) << "only what the view at the end shows";
    ASSERT_TRUE(testing::eventually([&] { return !log.isGliding(); }));
    settle(log);
    QScrollBar* bar = log.verticalScrollBar();
    EXPECT_EQ(bar->value(), bar->maximum());
    const QRect newest = log.rowRect(burst);
    EXPECT_GT(newest.bottom(), 0);
    EXPECT_LE(newest.bottom(), log.viewport()->height());
}

// A log taking line after line (a busy room) lays out each as it comes but keeps only the rows near
// the view: their heights stay, so a row scrolled back to is laid out again at the height it had.
TEST(ChatLogKeptRows, ALongRunOfLinesKeepsOnlyTheRowsNearTheViewLaidOut) {
    LogInWindow shown;
    ChatLog& log = shown.log;
    QWidget& window = shown.window;
    std::vector<ChatLine> lines{
        lineOf("Grace", "the first line, long enough to wrap over two rows of this narrow log")};
    log.setLines(lines);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    settle(log);
    const int firstHeight = log.rowRect(0).height();
    constexpr int count = 3 * ChatLog::mostKeptRows;
    for (int n = 1; n < count; ++n) {
        lines.push_back(lineOf("Grace", "line " + std::to_string(n)));
        log.linesAppended(lines, n, n);
        EXPECT_LE(log.keptRows(), ChatLog::mostKeptRows + 1) << "after line " << n;
    }
    settle(log);
    log.verticalScrollBar()->setValue(0);
    settle(log);
    EXPECT_EQ(log.rowRect(0).height(), firstHeight);
    EXPECT_LE(log.keptRows(), ChatLog::mostKeptRows + 1);
}

// A flood past what a conversation keeps drops its oldest lines again and again: the rows that stay are
// not built again, and a member reading above the end keeps the line she reads where it was.
TEST(ChatLogKeptRows, DroppingTheOldestLinesBuildsNoRowAgainAndKeepsTheReadersPlace) {
    LogInWindow shown;
    ChatLog& log = shown.log;
    std::vector<ChatLine> lines;
    for (int n = 0; n < 60; ++n) {
        lines.push_back(
            lineOf("Grace", "line " + std::to_string(n) +
                                (n % 3 == 0 ? " long enough to wrap over two rows of this log" : "")));
    }
    log.setLines(lines);
    shown.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown.window));
    ASSERT_TRUE(testing::eventually([&] { return !log.isGliding(); }));
    settle(log);
    QScrollBar* bar = log.verticalScrollBar();
    // Pinned to the end: a drop with a new line builds that line's row alone.
    int built = log.rowsBuilt();
    lines.erase(lines.begin(), lines.begin() + 10);
    lines.push_back(lineOf("Grace", "line 60"));
    log.setLines(lines);
    ASSERT_TRUE(testing::eventually([&] { return !log.isGliding(); }));
    settle(log);
    EXPECT_EQ(log.rowsBuilt() - built, 1);
    EXPECT_EQ(bar->value(), bar->maximum());

    // Scrolled up to read line 30: it stays at its place in the view while the oldest go.
    bar->setValue(log.rowRect(30).top() + bar->value());
    settle(log);
    const int read = 30;
    const QUuid readID = log.model().line(read).id;
    const int top = log.rowRect(read).top();
    built = log.rowsBuilt();
    lines.erase(lines.begin(), lines.begin() + 20);
    log.setLines(lines);
    settle(log);
    EXPECT_EQ(log.rowsBuilt(), built);
    ASSERT_EQ(log.model().line(read - 20).id, readID);
    EXPECT_EQ(log.rowRect(read - 20).top(), top);
}

// A window that opens gives its log the lines, the member's name, a palette and a font before it shows,
// and each built every row in view again: a 4,000-character line cost four builds before it was seen.
// A log not shown yet builds nothing until it shows.
TEST(ChatLogKeptRows, ALogNotYetShownBuildsItsRowsOnlyAsItShows) {
    LogInWindow hidden;
    ChatLog& log = hidden.log;
    log.setLines({lineOf("Grace", std::string(4'000, 'w')), lineOf("Grace", "hello")});
    log.setMe("Grace");
    QPalette palette = log.palette();
    palette.setColor(QPalette::Base, Qt::darkBlue);
    log.setPalette(palette);
    QFont font = log.font();
    font.setPointSize(font.pointSize() + 1);
    log.setFont(font);
    log.resize(400, 280);
    EXPECT_EQ(log.keptRows(), 0);
    hidden.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&hidden.window));
    settle(log);
    EXPECT_GT(log.keptRows(), 0);
}

// A window that opens, or is made wider or narrower, gives its log one width after another: each lays
// the rows in view out again at the new width, but builds none of them again, as a long message's
// styled text costs far more than its lines. A new look (the timestamps switched on) builds them again.
TEST(ChatLogKeptRows, ANewWidthLaysTheRowsOutAgainWithoutBuildingThem) {
    LogInWindow shown;
    ChatLog& log = shown.log;
    std::string words;
    while (words.size() < 600) {
        words += "words wrap ";
    }
    log.setLines({lineOf("Grace", words), lineOf("Grace", "hello")});
    shown.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown.window));
    settle(log);
    const int built = log.rowsBuilt();
    ASSERT_GT(built, 0);
    const int wide = log.rowRect(0).height();
    for (const int width : {300, 520, 260, 440}) {
        log.resize(width, 300);
        settle(log);
    }
    EXPECT_EQ(log.rowsBuilt(), built) << "no row built again for a width";
    log.resize(220, 300);
    settle(log);
    EXPECT_GT(log.rowRect(0).height(), wide) << "the narrower log lays its rows out in more lines";
    EXPECT_EQ(log.rowsBuilt(), built);
    shown.defaults->set(ChatLogSwitches::showTimestampsKey, true);
    settle(log);
    EXPECT_GT(log.rowsBuilt(), built) << "the timestamps build the rows again";
}

TEST(ChatLogPictureTest, EveryKindLightAndDark) {
    auto defaults = UserDefaults::inMemory();
    defaults->set(ChatLogSwitches::showTimestampsKey, true);
    const Look before = LookSource::shared().look();
    for (const bool dark : {false, true}) {
        Look look = before;
        look.isDark = dark;
        LookSource::shared().setLook(look);
        QWidget window;
        window.resize(440, 560);
        LinkWarning gate(&window, [] { return std::nullopt; });
        ChatLog log(*defaults, gate, &window);
        log.resize(window.size());
        log.setMe("Ada");
        log.setOpenAction([](const IMAction&) {});

        ChatLine fromLog = lineOf("Grace", "yesterday's news");
        fromLog.fromLog = true;
        ChatLine alsoFromLog = lineOf("Ada", "/me remembers");
        alsoFromLog.fromLog = true;
        ChatLine stored = lineOf("Ada", "are you there? https://example.com/a_(b).");
        stored.delivery = ChatLine::Delivery::stored();
        ChatLine failed = lineOf("Ada", "this one failed");
        failed.delivery = ChatLine::Delivery::failed("Rate limited.");
        ChatLine sending =
            lineOf("Ada", "sending\u2026", ChatLine::Kind::message, TextStyle{.color = "rainbow"});
        sending.delivery = ChatLine::Delivery::sending();
        ChatLine offline = lineOf("Grace", "sent while you were away :-)");
        offline.arrivedOffline = true;
        ChatLine app = lineOf("Grace", "want a game?");
        app.action = IMAction{.label = "Join Chess", .url = "https://chess.example/t/1", .app = "chess"};
        TextStyle styled{.font = "comic", .size = "large", .color = "#cc3300"};
        styled.spans = std::vector{TextStyle::Span{.from = 0, .to = 5, .back = "#ffff00"}};
        ChatLine script = lineOf("Grace", "fancy *bold* _italic_ ~struck~", ChatLine::Kind::message,
                                 TextStyle{.font = "script", .color = "#3366ff"});
        log.setLines(
            {fromLog, alsoFromLog, lineOf("Grace", "hello there XD", ChatLine::Kind::message, styled), script,
             lineOf("Grace", "/me waves \U0001F44B\U0001F3FD"), stored, failed, sending, offline, app,
             lineOf("Grace", "I'm out :-)", ChatLine::Kind::autoResponse),
             lineOf("", "Grace signed off.", ChatLine::Kind::system),
             lineOf("", "You were warned. Your warning level is now 10%.", ChatLine::Kind::warning),
             lineOf("Grace", "BUZZ!!!", ChatLine::Kind::buzz),
             lineOf("Grace",
                    "join at https://games.example.com/t/12 or read https://example.com/a-very/long/path/" +
                        std::string(70, 'x'))});
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        log.verticalScrollBar()->setValue(0);
        testing::saveScreenshots(window, dark ? QStringLiteral("chat-log-dark") : QStringLiteral("chat-log"));
    }
    LookSource::shared().setLook(before);
}

} // namespace
} // namespace velmorin
