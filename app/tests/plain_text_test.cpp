// Text from outside on screen: labels, tooltips, alerts, titles and commands show it as it came, plain
// unless a label asks by name for markup, and long unbroken words wrap without a character added, so
// what is selected and copied is what was sent.
#include "app/appearance/appearance_sync.hpp"
#include "app/tests/app_test_support.hpp"
#include "app/tests/outside_text_support.hpp"
#include "app/tests/sentence_words.hpp"
#include "app/widgets/sheets/sheet_look.hpp"
#include "app/widgets/text/plain_by_default.hpp"
#include "app/widgets/text/plain_text.hpp"
#include "app/widgets/text/text_lines.hpp"
#include "app/widgets/text/wrapping_item_delegate.hpp"
#include "app/widgets/text/wrapping_label.hpp"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDialog>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QImage>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QTextBoundaryFinder>
#include <QTextDocument>
#include <QTextLayout>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <tuple>

namespace velmorin {
namespace {

const QString longAddress = QStringLiteral("https://127.0.0.1/join/") + QString(277, QLatin1Char('x'));

const QString hostileTexts[] = {
    QStringLiteral("<h1 style=\"color:red\">Refused</h1>"),
    QStringLiteral("<img src=x width=900><h1>Big</h1>"),
    QStringLiteral("<a href=\"https://evil.example\">Click here to repair Velmorin</a>"),
    QStringLiteral("&lt;b&gt; is how you write <b>"),
    QStringLiteral("first line\n<b>second</b>"),
    QStringLiteral("Tom & Jerry"),
    QStringLiteral(" .. "),
    longAddress,
};

// A label, a tooltip and an alert made as any new window would make them, with no word about their
// format: each draws outside text as its own characters.
TEST(PlainByDefault, ANewLabelTooltipAndAlertDrawMarkupLookingTextAsItsCharacters) {
    for (const QString& text : hostileTexts) {
        SCOPED_TRACE(text.toStdString());
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* label = new QLabel(text);
        layout->addWidget(label);
        auto* button = new QPushButton(QStringLiteral("Hover"));
        button->setToolTip(text);
        layout->addWidget(button);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        EXPECT_EQ(label->text(), text);
        EXPECT_FALSE(PlainByDefault::drawsMarkup(*label));

        const QLabel* tip = testing::hover(*button, button->rect().center());
        ASSERT_NE(tip, nullptr);
        // A long one is cut and broken into a tooltip's lines, its characters still its own.
        EXPECT_EQ(tip->text(), PlainByDefault::shownTip(text));
        EXPECT_EQ(text.size() < 80, tip->text() == text);
        EXPECT_FALSE(PlainByDefault::drawsMarkup(*tip));
        if (text.contains(QStringLiteral("<img"))) {
            EXPECT_LT(tip->width(), 900) << "no picture is drawn";
        }
        // A widget that shows a tooltip of its own making, as a drawn door or button does.
        QToolTip::showText(button->mapToGlobal(QPoint(2, 2)), text, button);
        ASSERT_NE(testing::shownToolTip(), nullptr);
        EXPECT_EQ(testing::shownToolTip()->text(), text);
        EXPECT_FALSE(PlainByDefault::drawsMarkup(*testing::shownToolTip()));
        QToolTip::hideText();

        QMessageBox box;
        box.setText(text);
        box.setInformativeText(text);
        box.show();
        QTest::qWait(10);
        int shown = 0;
        for (const QLabel* part : box.findChildren<QLabel*>()) {
            if (part->text() == text) {
                ++shown;
                EXPECT_FALSE(PlainByDefault::drawsMarkup(*part)) << part->objectName().toStdString();
            }
        }
        EXPECT_EQ(shown, 2);
    }
}

TEST(PlainByDefault, OnlyALabelMarkedByNameDrawsMarkup) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* own = new QLabel;
    PlainByDefault::allowRichText(*own);
    own->setText(QStringLiteral("<a href=\"#\">Sign Off</a>"));
    layout->addWidget(own);
    auto* unmarked = new QLabel;
    unmarked->setTextFormat(Qt::RichText);
    unmarked->setText(QStringLiteral("<b>not ours</b>"));
    layout->addWidget(unmarked);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_TRUE(PlainByDefault::drawsMarkup(*own));
    EXPECT_FALSE(PlainByDefault::drawsMarkup(*unmarked)) << "a label asks by name, not by its format";
}

TEST(PlainTextTitle, TitlesAndCommandsKeepTheirMarks) {
    QWidget window;
    window.setWindowTitle(PlainText::title(QStringLiteral("Ann [*] Example")));
    window.winId();
    EXPECT_EQ(window.windowHandle()->title(), QStringLiteral("Ann [*] Example"));

    for (const QString& name : {QStringLiteral("R&D"), QStringLiteral("&&x&")}) {
        QPushButton button(PlainText::command(name));
        EXPECT_TRUE(QKeySequence::mnemonic(button.text()).isEmpty()) << name.toStdString();
        QAction action(PlainText::command(name));
        EXPECT_EQ(action.iconText(), name) << "the menu shows the name itself";
    }
}

int characters(const QString& text) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() >= 0) {
        ++count;
    }
    return count;
}

// A title or a menu item made from a long name keeps the name's beginning and the text's end, where the
// app's own words stand, around an ellipsis, within its bound and whole characters; a short one is as it was.
TEST(PlainTextTitle, ALongTitleOrCommandKeepsItsEndsAroundAnEllipsisWithinItsBound) {
    struct Case {
        const char* name;
        QString text;
    };
    const QString emoji = QStringLiteral("\U0001F388");
    const Case cases[] = {
        {"a 10,000-character word", QString(10'000, QLatin1Char('N')) + QStringLiteral(" (IM)")},
        {"a 100,000-character word", QString(100'000, QLatin1Char('N')) + QStringLiteral(" (IM)")},
        {"emoji", emoji.repeated(5'000) + QStringLiteral(" (IM)")},
        {"a reversed name",
         QStringLiteral("Ada\u202E") + QString(500, QLatin1Char('x')) + QStringLiteral(" (IM)")},
        {"joined families", QStringLiteral("\U0001F469\u200D\U0001F469\u200D\U0001F467").repeated(3'000) +
                                QStringLiteral(" (IM)")},
        {"skin tones and flags", QStringLiteral("\U0001F44B\U0001F3FD\U0001F1EB\U0001F1F7").repeated(3'000) +
                                     QStringLiteral(" (IM)")},
        {"stacked marks", QStringLiteral("e\u0301\u0301\u0301").repeated(3'000) + QStringLiteral(" (IM)")},
    };
    // The same cut found over the whole text at once: the characters the ends keep are the same.
    const auto wholeCut = [](const QString& text, int most) {
        const int kept = most - 2;
        const int tail = kept / 4;
        QTextBoundaryFinder forward(QTextBoundaryFinder::Grapheme, text);
        for (int i = 0; i < kept - 1 - tail; ++i) {
            forward.toNextBoundary();
        }
        QTextBoundaryFinder backward(QTextBoundaryFinder::Grapheme, text);
        backward.toEnd();
        for (int i = 0; i < tail; ++i) {
            backward.toPreviousBoundary();
        }
        return OutsideText::line(text.left(forward.position()) + QChar(0x2026) +
                                 text.mid(backward.position()));
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        for (const auto& [bound, shown] :
             {std::pair{PlainText::mostTitleCharacters, PlainText::title(each.text)},
              std::pair{PlainText::mostCommandCharacters, PlainText::command(each.text)}}) {
            EXPECT_LE(characters(shown), bound);
            EXPECT_TRUE(shown.contains(QChar(0x2026)));
            EXPECT_TRUE(shown.contains(QStringLiteral(" (IM)"))) << "the app's words after the name stay";
            EXPECT_TRUE(shown.contains(OutsideText::line(each.text.left(12))))
                << "the name's beginning stays";
            EXPECT_TRUE(OutsideText::line(shown) == shown);
        }
        if (each.text.size() > 5'000) {
            EXPECT_EQ(PlainText::line(each.text, PlainText::mostCommandCharacters),
                      wholeCut(each.text, PlainText::mostCommandCharacters));
        }
        EXPECT_EQ(PlainText::line(PlainText::title(each.text), PlainText::mostTitleCharacters),
                  PlainText::title(each.text))
            << "a title passes through again unchanged";
    }
    EXPECT_EQ(PlainText::command(QStringLiteral("Block Ada & Co")), QStringLiteral("Block Ada && Co"));
    const QString fits(PlainText::mostCommandCharacters, QLatin1Char('w'));
    EXPECT_EQ(PlainText::command(fits), fits);
}

// A command is bounded in width as well as in characters: a one-word name of the widest characters is
// cut as narrow as a sentence's, alone or among the app's words, wherever a menu shows it.
TEST(PlainTextCommand, AWordOfWideCharactersIsCutToAMenusWidth) {
    const QFontMetrics metrics(QApplication::font("QMenu"));
    const int widest = 2 * metrics.averageCharWidth() * PlainText::mostCommandCharacters;
    for (const QChar wide : {QChar(0xFDFD), QChar(0xFF37), QChar(0x2E3B), QChar(u'W')}) {
        SCOPED_TRACE(static_cast<int>(wide.unicode()));
        const QString word(10'000, wide);
        for (const QString& shown :
             {PlainText::command(word),
              PlainText::command(Sentence::of("Report %1\u2026", {word.toStdString()}))}) {
            EXPECT_LE(metrics.horizontalAdvance(shown), widest);
            EXPECT_TRUE(shown.contains(QChar(0x2026)));
            EXPECT_TRUE(shown.contains(wide));
        }
    }
}

// A title of the app's words around outside text cuts each piece on its own, from its middle: the words
// stand whole and in order, each long piece holds one ellipsis and keeps its end, and the title is its
// own title when the application's check passes it through again.
// A title and a command (a menu item, "Report %1…") alike, within their own bounds; a command's "&"s
// are doubled, so that none is read as a mnemonic.
TEST(PlainTextTitle, ASentenceTitleCutsEachOutsidePieceOnceAndKeepsItsWordsWhole) {
    struct Kind {
        QString (*make)(const Sentence&);
        int most;
        QString (*undo)(QString);
    };
    for (const Kind& kind :
         {Kind{PlainText::title, PlainText::mostTitleCharacters,
               [](QString shown) { return shown.replace(QStringLiteral("[*][*]"), QStringLiteral("[*]")); }},
          Kind{PlainText::command, PlainText::mostCommandCharacters,
               [](QString shown) { return shown.replace(QStringLiteral("&&"), QStringLiteral("&")); }}}) {
        SCOPED_TRACE(kind.most);
        for (const std::string& value : testing::sentenceBreakers()) {
            for (const Sentence& sentence :
                 {Sentence::of("You have been warned by %1. Your warning level is now 30%.", {value}),
                  Sentence::of("%1 \u2014 %2", {value, "Chat"}), Sentence::of("Report %1\u2026", {value}),
                  Sentence::of("%1 and %2 \u2014 Group Chat", {value, value})}) {
                SCOPED_TRACE(sentence.sent().substr(0, 40));
                const QString shown = kind.undo(kind.make(sentence));
                EXPECT_LE(characters(shown), kind.most);
                qsizetype from = 0;
                for (const std::string& words : testing::ownWords(sentence)) {
                    const qsizetype at = shown.indexOf(QString::fromStdString(words), from);
                    ASSERT_GE(at, from) << words << " in " << shown.toStdString();
                    from = at + static_cast<qsizetype>(QString::fromStdString(words).size());
                }
                EXPECT_FALSE(testing::leavesDirectionOpen(shown));
                EXPECT_EQ(PlainText::line(shown, kind.most), shown);
                // A piece longer than its share of what the words leave (a few characters at the least) is
                // cut.
                qsizetype words = 0;
                qsizetype names = 0;
                const std::vector<OutsideText::Piece> pieces = OutsideText::pieces(sentence);
                for (const auto& piece : pieces) {
                    if (piece.outside) {
                        ++names;
                    } else {
                        words += piece.text.size();
                    }
                }
                const qsizetype share = std::max<qsizetype>(8, (kind.most - 2 - words) / names);
                const auto longPieces = std::count_if(pieces.begin(), pieces.end(), [&](const auto& piece) {
                    return piece.outside && piece.text.size() > share;
                });
                // The words' own ellipsis ("Report %1…") aside.
                const auto ownEllipses = QString::fromStdString(sentence.sent()).count(QChar(0x2026));
                EXPECT_EQ(shown.count(QChar(0x2026)) - ownEllipses, longPieces)
                    << "one cut a long name, none in a short one";
            }
        }
    }
    // A short name is whole.
    EXPECT_EQ(PlainText::title(Sentence::of("%1 \u2014 %2", {"The Lobby", "Chat"})), "The Lobby \u2014 Chat");
}

// A tooltip and a wrapped label break their lines only at a line feed: a vertical tab, a form feed, a
// next-line or a line or paragraph separator from outside shows as a space on the line, and copies
// back as it came.
TEST(PlainByDefault, ATooltipAndAWrappedLabelBreakOnlyAtALineFeed) {
    QWidget window;
    window.resize(300, 100);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    for (const QChar separator :
         {QChar(u'\n'), QChar(u'\v'), QChar(u'\f'), QChar(0x85), QChar(0x2028), QChar(0x2029)}) {
        SCOPED_TRACE(static_cast<int>(separator.unicode()));
        const QString text = QStringLiteral("one") + separator + QStringLiteral("two");
        PlainByDefault::showTip(window.mapToGlobal(QPoint(10, 10)), text, &window);
        QLabel* tip = testing::shownToolTip();
        ASSERT_NE(tip, nullptr);
        QTest::qWait(10);
        const bool lineFeed = separator == u'\n';
        // A next-line control shows as its own mark, the other separators as a space.
        const QString joined =
            separator == QChar(0x85) ? QStringLiteral("one\u21B5two") : QStringLiteral("one two");
        EXPECT_EQ(tip->text(), lineFeed ? text : joined);
        EXPECT_EQ(tip->height() >= 2 * tip->fontMetrics().height(), lineFeed) << tip->height();
        QToolTip::hideText();
    }
    WrappingLabel about(QString(), &window);
    PlainByDefault::setOutsideText(about, QStringLiteral("LS\u2029PS"), OutsideText::Shape::paragraph);
    about.setTextInteractionFlags(Qt::TextSelectableByMouse);
    about.resize(200, 100);
    about.show();
    QTest::qWait(10);
    EXPECT_EQ(about.text(), QStringLiteral("LS PS"));
    QGuiApplication::clipboard()->clear();
    about.selectAll();
    QTest::keyClick(&about, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("LS\u2029PS"));
}

TEST(PlainTextAlert, TextAndInformativeTextArePlainAndOpenNoLink) {
    QMessageBox box;
    const QString link = QStringLiteral("<a href=\"https://evil.example\">Click here to repair Velmorin</a>");
    PlainText::setText(box, QStringLiteral("<h1>Couldn't install</h1>"));
    PlainText::setInformativeText(box, link);
    EXPECT_EQ(PlainText::sentInformativeText(box), link);
    const QList<QLabel*> labels = box.findChildren<QLabel*>();
    ASSERT_GE(labels.size(), 2);
    for (const QLabel* label : labels) {
        if (!label->text().isEmpty()) {
            EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->objectName().toStdString();
            EXPECT_FALSE(label->openExternalLinks()) << label->objectName().toStdString();
        }
    }
}

// A long unbroken address in an alert's text or its informative text (a link warning's address): the
// alert keeps the width a long sentence gives it, the address wraps within it and shows whole, and
// selecting the text and copying it gives it back exactly.
// An alert is sized for its text as it is drawn: the visible marks and isolations a name brings take
// room, and the alert's last words are not cut at its edge. A copy gives the text as sent.
TEST(PlainTextAlert, AnAlertWithMarksIsSizedForThemAndCopiesAsSent) {
    // Each control shows as a mark as wide as a letter, where Qt measures none.
    const QString text =
        QStringLiteral("Warned by Mal\u202Elory ") + QString(30, QChar(0x2067)) + QStringLiteral("x: 37%.");
    for (const bool shownFirst : {false, true}) {
        SCOPED_TRACE(shownFirst ? "a new text on a shown alert" : "the first text");
        QWidget host;
        host.resize(600, 400);
        host.show();
        auto* box = new QMessageBox(QMessageBox::Warning, QString(), QString(), QMessageBox::Ok, &host);
        box->setAttribute(Qt::WA_DeleteOnClose);
        PlainText::setText(*box, shownFirst ? QStringLiteral("You have been warned anonymously.") : text);
        box->setInformativeText(QStringLiteral(
            "A higher warning level slows how fast you can send messages. It comes down over time."));
        box->open();
        QTest::qWait(20);
        if (shownFirst) {
            PlainText::setText(*box, text);
            QTest::qWait(20);
        }
        auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(PlainByDefault::sentText(*label).text, text);
        const QRect area = label->contentsRect();
        const QRect needed = label->wordWrap()
                                 ? label->fontMetrics().boundingRect(QRect(0, 0, area.width(), 10000),
                                                                     Qt::TextWordWrap, label->text())
                                 : QRect(0, 0, label->fontMetrics().horizontalAdvance(label->text()),
                                         label->fontMetrics().height());
        EXPECT_LE(needed.width(), area.width()) << label->text().toStdString();
        EXPECT_LE(needed.height(), area.height());
        EXPECT_LE(label->geometry().right(), box->width());
        box->close();
    }
}

// An alert's sentence about a member keeps its words whatever the name: each name is cut and isolated on
// its own, in the text and the informative text, while a copy gives the sentence as it was sent.
TEST(PlainTextAlert, ASentencesWordsShowWholeAroundAnyNameAndCopyAsSent) {
    for (const std::string& name : testing::sentenceBreakers()) {
        SCOPED_TRACE(name.substr(0, 12));
        QWidget host;
        host.resize(600, 400);
        host.show();
        auto* box = new QMessageBox(QMessageBox::Warning, QString(), QString(), QMessageBox::Ok, &host);
        box->setAttribute(Qt::WA_DeleteOnClose);
        const Sentence title = Sentence::of("Delete %1?", {name});
        const Sentence message = Sentence::of("Doors that led here disappear. %1 can't undo this.", {name});
        PlainText::setText(*box, title);
        PlainText::setInformativeText(*box, message);
        box->open();
        QTest::qWait(20);
        EXPECT_EQ(PlainText::sentText(*box).toStdString(), title.sent());
        EXPECT_EQ(PlainText::sentInformativeText(*box).toStdString(), message.sent());
        const auto shownIn = [box](const char* label) {
            const auto* wrapped =
                box->findChild<const QLabel*>(QString::fromLatin1(label) + QStringLiteral("_wrapping"));
            return wrapped != nullptr ? wrapped->text()
                                      : box->findChild<const QLabel*>(QString::fromLatin1(label))->text();
        };
        const QString shown = shownIn("qt_msgbox_label");
        const QString informative = shownIn("qt_msgbox_informativelabel");
        EXPECT_TRUE(shown.startsWith(QStringLiteral("Delete ")) && shown.endsWith(QStringLiteral("?")))
            << shown.left(40).toStdString();
        EXPECT_TRUE(informative.endsWith(QStringLiteral(" can't undo this.")))
            << informative.right(40).toStdString();
        EXPECT_FALSE(testing::leavesDirectionOpen(shown) || testing::leavesDirectionOpen(informative));
        EXPECT_LE(box->width(), 620);
        box->close();
    }
}

TEST(PlainTextAlert, ALongUnbrokenWordWrapsAtTheAlertsUsualWidthAndCopiesExactly) {
    QMessageBox sentence;
    sentence.setIcon(QMessageBox::Warning);
    PlainText::setText(sentence, QStringLiteral("Your invitation link could not be used. ").repeated(8));
    sentence.show();
    const QString text = QStringLiteral("Couldn't open ") + longAddress;
    for (const bool informative : {false, true}) {
        SCOPED_TRACE(informative ? "informative text" : "text");
        QMessageBox box;
        box.setIcon(QMessageBox::Warning);
        if (informative) {
            PlainText::setText(box, QStringLiteral("This link goes outside Velmorin."));
            PlainText::setInformativeText(box, text);
        } else {
            PlainText::setText(box, text);
        }
        box.show();
        QTest::qWait(20);
        EXPECT_LE(box.width(), sentence.width());
        QLabel* shown = nullptr;
        for (QLabel* label : box.findChildren<QLabel*>()) {
            if (label->isVisible() && label->text() == text) {
                shown = label;
            }
        }
        ASSERT_NE(shown, nullptr) << "the text is on screen as it came";
        // Whole: as wide as its longest unbroken run needs, inside the alert, and tall enough for its lines.
        EXPECT_GE(shown->width(), shown->minimumSizeHint().width());
        EXPECT_LE(shown->geometry().right(), box.width());
        EXPECT_GE(shown->height(), shown->heightForWidth(shown->width()));
        const QString picture = informative ? QStringLiteral("alert-long-address-informative")
                                            : QStringLiteral("alert-long-address");
        testing::saveScreenshots(box, picture);
        const QPalette light = QApplication::palette();
        QApplication::setPalette(AppearanceSync::palette(true, light));
        testing::saveScreenshots(box, picture + QStringLiteral("-dark"));
        QApplication::setPalette(light);
        QGuiApplication::clipboard()->clear();
        QTest::mouseClick(shown, Qt::LeftButton);
        QTest::keyClick(shown, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(shown, Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), text);
    }
}

class WrappingLabelTest : public ::testing::Test {
protected:
    void SetUp() override {
        column.setFixedWidth(240);
        auto* layout = new QVBoxLayout(&column);
        label = new WrappingLabel(longAddress);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        layout->addWidget(label);
        column.show();
        QTest::qWait(20);
        QGuiApplication::clipboard()->clear();
    }

    QWidget column;
    WrappingLabel* label = nullptr;
};

TEST_F(WrappingLabelTest, ALongAddressWrapsInsideItsColumnWithItsTextUnchanged) {
    EXPECT_EQ(label->text(), longAddress);
    EXPECT_LE(label->minimumSizeHint().width(), 240);
    EXPECT_LE(label->width(), 240);
    const int lines = label->height() / label->fontMetrics().lineSpacing();
    EXPECT_GE(lines, 3) << "the address takes more lines, not more width";
    EXPECT_GE(label->height(), label->heightForWidth(label->width()));
}

TEST_F(WrappingLabelTest, CopyingWithTheKeyboardGivesBackTheTextExactly) {
    QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(2, 2));
    QTest::keyClick(label, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(label, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), longAddress);
}

TEST_F(WrappingLabelTest, DraggingAcrossTheWrappedLinesSelectsThemAll) {
    QTest::mousePress(label, Qt::LeftButton, {}, QPoint(0, 1));
    QMouseEvent move(QEvent::MouseMove, QPointF(label->width() - 1, label->height() - 1),
                     label->mapToGlobal(QPointF(label->width() - 1, label->height() - 1)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(label, &move);
    QTest::mouseRelease(label, Qt::LeftButton, {}, QPoint(label->width() - 1, label->height() - 1));
    EXPECT_EQ(label->selection(), longAddress);
}

TEST_F(WrappingLabelTest, TheContextMenuCopiesTheTextExactly) {
    const auto menuCommand = [this](const char* name) {
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(4, 4), label->mapToGlobal(QPoint(4, 4)));
        QApplication::sendEvent(label, &event);
        QMenu* menu = label->findChild<QMenu*>(QStringLiteral("labelMenu"));
        ASSERT_NE(menu, nullptr);
        QAction* action = menu->findChild<QAction*>(QString::fromLatin1(name));
        ASSERT_NE(action, nullptr) << name;
        action->trigger();
        menu->close();
        QTest::qWait(0);
    };
    menuCommand("selectAll");
    menuCommand("copy");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), longAddress);
}

TEST_F(WrappingLabelTest, MarkupAndLineBreaksStayTheTextsOwn) {
    const QString text = QStringLiteral("<h1>Big</h1>\n<a href=\"https://evil.example\">x</a> .. ");
    label->setText(text);
    label->selectAll();
    QTest::keyClick(label, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), text);
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
}

// The lines a text is broken into at a width, as the wrapped texts lay it out.
QStringList wrappedLines(const QString& text, const QFont& font, int width) {
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    TextLines::layOut(layout, width);
    QStringList lines;
    for (int index = 0; index < layout.lineCount(); ++index) {
        lines.append(text.mid(layout.lineAt(index).textStart(), layout.lineAt(index).textLength()));
    }
    return lines;
}

TEST(TextLines, AWordThatFitsALineMovesWholeOnlyALongerOneBreaksFillingTheLine) {
    const QFont font = QApplication::font();
    const QFontMetricsF metrics(font);
    const QString link = QStringLiteral("https://games.example.com/t/12");
    const QString longLink =
        QStringLiteral("https://example.com/a-very/long/path/") + QString(60, QLatin1Char('x'));
    const auto width = [&](const QString& text) {
        return static_cast<int>(std::ceil(metrics.horizontalAdvance(text)));
    };
    struct Case {
        QString text;
        int width;
        QStringList lines;
    };
    const std::vector<Case> cases{
        // A link after words moves whole to the next line, however much of it would fit.
        {QStringLiteral("Join at ") + link,
         width(QStringLiteral("Join at https://games.example.com")),
         {QStringLiteral("Join at "), link}},
        {QStringLiteral("spades? we need a 4th ") + link,
         width(QStringLiteral("spades? we need a 4th https://games")),
         {QStringLiteral("spades? we need a 4th "), link}},
        {link + QStringLiteral(" now"), width(link) + 1, {link + u' ', QStringLiteral("now")}},
        // A ligature ("fi") draws two characters as one glyph: the line still ends before the word.
        {QStringLiteral("confirms a plan"),
         width(QStringLiteral("confirms a pl")),
         {QStringLiteral("confirms a "), QStringLiteral("plan")}},
        {QStringLiteral("office affairs"),
         width(QStringLiteral("office aff")),
         {QStringLiteral("office "), QStringLiteral("affairs")}},
        // Hyphens and slashes are inside a word, not between words.
        {QStringLiteral("a well-known name"),
         width(QStringLiteral("a well-known")) - 3,
         {QStringLiteral("a "), QStringLiteral("well-known "), QStringLiteral("name")}},
        // A no-break space holds its neighbours together.
        {QStringLiteral("page 12\u00a0345"),
         width(QStringLiteral("page 12 3")),
         {QStringLiteral("page "), QStringLiteral("12\u00a0345")}},
        // Plain words break between words as ever; a line feed still ends a line.
        {QStringLiteral("one two three four"),
         width(QStringLiteral("one two three")) - 2,
         {QStringLiteral("one two "), QStringLiteral("three four")}},
        {QStringLiteral("one\u2028two"), 400, {QStringLiteral("one\u2028"), QStringLiteral("two")}},
        {link, 400, {link}},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(wrappedLines(test.text, font, test.width), test.lines)
            << test.text.toStdString() << " at " << test.width;
    }

    // A link longer than a line starts on a line of its own and fills each line it breaks.
    for (const int column : {120, 200, 333}) {
        const QString text = QStringLiteral("see ") + longLink + QStringLiteral(" ok");
        const QStringList lines = wrappedLines(text, font, column);
        EXPECT_EQ(lines.join(QString()), text) << "not a character added or lost";
        ASSERT_GE(lines.size(), 3) << column;
        EXPECT_EQ(lines.front(), QStringLiteral("see "));
        for (qsizetype index = 1; index + 1 < lines.size() && !lines.at(index).endsWith(u' '); ++index) {
            EXPECT_LE(metrics.horizontalAdvance(lines.at(index)), column);
            // A glyph's overhang may keep the last pixel free.
            EXPECT_GT(metrics.horizontalAdvance(lines.at(index) + lines.at(index + 1).front()), column - 1)
                << "line " << index << " at " << column << " is filled";
        }
    }
}

// A long text in a place of a few lines (a hostile server's 10,000-character name or message) is read
// only as far as those lines show, and a little further: the lines come out as the whole text's first
// lines, the last one cut for the ellipsis, whatever the letters are (narrow ones, joined ones, pairs of
// UTF-16 units), and the cost follows the lines, not the text.
TEST(TextLines, ALongTextIsLaidOutOnlyAsFarAsItsFewLinesShow) {
    const QFont font = QApplication::font();
    const auto repeated = [](const QString& piece, int times) {
        QString text;
        for (int n = 0; n < times; ++n) {
            text += piece;
        }
        return text;
    };
    struct Case {
        const char* name;
        QString text;
    };
    const std::vector<Case> cases{
        {"a wide word", QString(10'000, QLatin1Char('w'))},
        {"a narrow word", QString(10'000, QLatin1Char('i'))},
        {"words", repeated(QStringLiteral("word "), 2'000)},
        {"joined letters", repeated(QStringLiteral("سلام "), 2'000)},
        {"emoji", repeated(QStringLiteral("😀"), 5'000)},
        {"lines", repeated(QStringLiteral("line "), 2'000)},
    };
    constexpr int width = 180;
    constexpr int mostLines = 3;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        QTextLayout few(test.text, font);
        few.setTextOption(option);
        const int height = TextLines::layOut(few, width, mostLines);
        QTextLayout whole(test.text, font);
        whole.setTextOption(option);
        TextLines::layOut(whole, width);
        ASSERT_EQ(few.lineCount(), mostLines);
        EXPECT_TRUE(TextLines::cut(few));
        for (int index = 0; index < mostLines; ++index) {
            EXPECT_EQ(few.lineAt(index).textStart(), whole.lineAt(index).textStart()) << "line " << index;
        }
        for (int index = 0; index + 1 < mostLines; ++index) {
            EXPECT_EQ(few.lineAt(index).textLength(), whole.lineAt(index).textLength()) << "line " << index;
        }
        EXPECT_LE(few.lineAt(mostLines - 1).textLength(), whole.lineAt(mostLines - 1).textLength());
        EXPECT_EQ(height, static_cast<int>(std::ceil(whole.lineAt(mostLines - 1).position().y() +
                                                     whole.lineAt(mostLines - 1).height())));
        const QTextLine last = few.lineAt(mostLines - 1);
        const qsizetype shown = last.textStart() + last.textLength();
        EXPECT_LT(few.text().size(), 3 * (shown + 32)) << "characters laid out for " << shown << " shown";
        EXPECT_EQ(test.text.left(few.text().size()), few.text())
            << "positions in the layout are positions in the text";
    }
    // A text its lines show whole is laid out whole.
    QTextLayout shortText(QStringLiteral("a few words"), font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    shortText.setTextOption(option);
    TextLines::layOut(shortText, width, mostLines);
    EXPECT_EQ(shortText.text(), QStringLiteral("a few words"));
    EXPECT_FALSE(TextLines::cut(shortText));
}

// A cut text's ellipsis stands after its last line's words wherever the line's alignment put them: drawn
// from the line's left, a centred title (an empty state's, the server's words) had it over its own
// letters, and read as cut with no ellipsis.
TEST(TextLines, TheEllipsisOfACutLineFollowsItsWordsWhateverTheAlignment) {
    QFont font = QApplication::font();
    font.setPixelSize(17);
    font.setWeight(QFont::DemiBold);
    QString text;
    for (int n = 0; n < 200; ++n) {
        text += QStringLiteral("word ");
    }
    constexpr int width = 260;
    for (const Qt::Alignment alignment : {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight}) {
        SCOPED_TRACE(static_cast<int>(alignment));
        QTextOption option(alignment);
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        QTextLayout layout(text, font);
        layout.setTextOption(option);
        const int height = TextLines::layOut(layout, width, 3);
        ASSERT_TRUE(TextLines::cut(layout));
        // The words alone, then with the ellipsis: what the ellipsis adds lies right of the last line's
        // rightmost ink.
        const auto drawn = [&](bool withEllipsis) {
            QImage image(width + 40, height, QImage::Format_ARGB32);
            image.fill(Qt::white);
            QPainter painter(&image);
            painter.setPen(Qt::black);
            if (withEllipsis) {
                TextLines::draw(painter, layout, QPointF(0, 0));
            } else {
                layout.draw(&painter, QPointF(0, 0));
            }
            return image;
        };
        const QImage words = drawn(false);
        const QImage cut = drawn(true);
        const QTextLine last = layout.lineAt(2);
        const int top = static_cast<int>(last.y());
        int wordsRight = -1;
        int addedLeft = words.width();
        for (int y = top; y < height; ++y) {
            for (int x = 0; x < words.width(); ++x) {
                if (words.pixel(x, y) != qRgb(255, 255, 255)) {
                    wordsRight = std::max(wordsRight, x);
                }
                if (cut.pixel(x, y) != words.pixel(x, y)) {
                    addedLeft = std::min(addedLeft, x);
                }
            }
        }
        ASSERT_GE(wordsRight, 0);
        ASSERT_LT(addedLeft, words.width()) << "no ellipsis drawn";
        EXPECT_GT(addedLeft, wordsRight - 2);
    }
}

TEST(WrappingLabel, ALinkAfterWordsMovesWholeToTheNextLineAndCopiesExactly) {
    QWidget column;
    auto* layout = new QVBoxLayout(&column);
    layout->setContentsMargins(0, 0, 0, 0);
    const QString text = QStringLiteral("Join at https://games.example.com/t/12");
    auto* label = new WrappingLabel(text);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(label);
    // Room for the link, not for the words before it too.
    column.setFixedWidth(
        static_cast<int>(QFontMetricsF(label->font())
                             .horizontalAdvance(QStringLiteral("https://games.example.com/t/12"))) +
        4);
    column.show();
    QTest::qWait(20);
    const int line = label->fontMetrics().lineSpacing();
    EXPECT_EQ(label->heightForWidth(label->width()), 2 * line);
    // The whole second line, dragged across, is the whole link.
    QTest::mousePress(label, Qt::LeftButton, {}, QPoint(0, line + line / 2));
    QMouseEvent move(QEvent::MouseMove, QPointF(label->width() - 1, label->height() - 1),
                     label->mapToGlobal(QPointF(label->width() - 1, label->height() - 1)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(label, &move);
    QTest::mouseRelease(label, Qt::LeftButton, {}, QPoint(label->width() - 1, label->height() - 1));
    EXPECT_EQ(label->selection(), QStringLiteral("https://games.example.com/t/12"));
    label->selectAll();
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(label, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), text);
}

// Labels given their fonts while they still have a widget's made-up width, before the sheet is first
// shown: the sheet comes up at the height it keeps, each label as tall as its lines at its own width.
TEST(WrappingLabel, ASheetComesUpAtTheHeightItKeeps) {
    QDialog sheet;
    QVBoxLayout* column =
        SheetLook::sheetColumn(sheet, {"sheet", "Turn On Sign-In Codes", 420, 12, TextRole::headline});
    column->addWidget(SheetLook::wrappingLabel(
        "Add Velmorin to your password manager or authenticator app: scan the code, open the link, "
        "or type the key.",
        TextRole::body));
    sheet.show();
    const int shown = sheet.height();
    QTest::qWait(20);
    EXPECT_EQ(sheet.height(), shown);
    for (const QLabel* label : sheet.findChildren<QLabel*>()) {
        EXPECT_EQ(label->height(), label->heightForWidth(label->width())) << label->text().toStdString();
    }
}

// A long name in a sheet's title is cut once, on its own, in the heading and in the window title, and
// again so when the sheet is retitled: one ellipsis, the sheet's words whole around it.
TEST(SheetTitle, ALongNameIsCutOnceAndTheWordsStayWhole) {
    const std::string name(10000, 'D');
    for (const auto& [pattern, before, after] :
         {std::tuple{"Door to %1", "Door to ", ""}, std::tuple{"%1 Settings", "", " Settings"}}) {
        SCOPED_TRACE(pattern);
        QDialog sheet;
        SheetLook::sheetColumn(sheet, {"sheet", Sentence::of(pattern, {name}), 420, 12, TextRole::headline});
        const auto expectCutOnce = [&](const QString& shown) {
            EXPECT_EQ(shown.count(QChar(0x2026)), 1) << shown.toStdString();
            EXPECT_TRUE(shown.startsWith(QLatin1String(before) + QLatin1Char('D'))) << shown.toStdString();
            EXPECT_TRUE(shown.endsWith(QLatin1String(after))) << shown.toStdString();
        };
        expectCutOnce(sheet.windowTitle());
        expectCutOnce(sheet.findChild<QLabel*>("sheetTitle")->text());
        SheetLook::retitle(sheet, Sentence::of(pattern, {name + "E"}));
        expectCutOnce(sheet.windowTitle());
        expectCutOnce(sheet.findChild<QLabel*>("sheetTitle")->text());
    }
}

// A name in a row takes a bolder, larger font while its window is hidden, as a switch of look does to
// a sheet behind its window: drawn as it is, and shown again, it is as tall as its one line at the
// width the new font is given, not the two lines the new font takes at the old font's width.
TEST(WrappingLabel, AFontTakenWhileHiddenHoldsTheHeightOfTheWidthItIsGiven) {
    QWidget window;
    window.setFixedWidth(300);
    auto* column = new QVBoxLayout(&window);
    auto* row = new QHBoxLayout;
    auto* from = new WrappingLabel(QStringLiteral("Grace:"));
    row->addWidget(from, 0, Qt::AlignTop);
    row->addWidget(new QLabel(QStringLiteral("are you there?")), 1, Qt::AlignTop);
    column->addLayout(row);
    column->addStretch(1);
    window.show();
    QTest::qWait(20);
    window.hide();
    QFont bolder = from->font();
    bolder.setBold(true);
    bolder.setPixelSize(QFontInfo(from->font()).pixelSize() * 3 / 2);
    from->setFont(bolder);
    ASSERT_GT(from->heightForWidth(from->width()), QFontMetrics(bolder).height())
        << "the old width wraps the new font";
    QImage picture(window.size(), QImage::Format_ARGB32);
    window.render(&picture);
    EXPECT_EQ(from->height(), QFontMetrics(bolder).height()) << "drawn while hidden";
    window.show();
    QTest::qWait(20);
    EXPECT_EQ(from->height(), QFontMetrics(bolder).height()) << "shown again";
    EXPECT_EQ(from->minimumHeight(), from->height());
}

// A label measured at a width and then changed measures at that width as a label made with the change.
TEST(WrappingLabel, AChangedLabelMeasuresAsAFreshOne) {
    const QString text = QStringLiteral("the quick brown fox jumps over the lazy dog ").repeated(40);
    struct Case {
        const char* what;
        std::function<void(WrappingLabel&)> change;
    };
    const Case cases[] = {
        {"a longer text", [&](WrappingLabel& label) { label.setText(text + text); }},
        {"a shorter text",
         [](WrappingLabel& label) { label.setText(QStringLiteral("the quick brown fox")); }},
        {"fewer lines", [](WrappingLabel& label) { label.setMostLines(3); }},
        {"a larger font",
         [](WrappingLabel& label) {
             QFont larger = label.font();
             larger.setPixelSize(QFontInfo(larger).pixelSize() * 2);
             label.setFont(larger);
         }},
        {"no wrapping", [](WrappingLabel& label) { label.setWordWrap(false); }},
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.what);
        WrappingLabel label(text);
        const int before = label.heightForWidth(240);
        EXPECT_EQ(label.heightForWidth(240), before);
        const QSize hint = label.sizeHint();
        one.change(label);
        WrappingLabel fresh(text);
        one.change(fresh);
        EXPECT_EQ(label.heightForWidth(240), fresh.heightForWidth(240));
        EXPECT_EQ(label.sizeHint(), fresh.sizeHint());
        EXPECT_TRUE(label.heightForWidth(240) != before || label.sizeHint() != hint);
    }
}

TEST(WrappingItemDelegate, ALongWordTakesMoreLinesInItsRowNotMoreWidth) {
    QListWidget list;
    list.setWordWrap(true);
    list.setItemDelegate(new WrappingItemDelegate(&list));
    list.resize(200, 300);
    list.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* item = new QListWidgetItem(longAddress, &list);
    list.show();
    QTest::qWait(20);
    const QRect row = list.visualItemRect(item);
    EXPECT_EQ(item->text(), longAddress);
    EXPECT_LE(row.width(), list.viewport()->width());
    EXPECT_GE(row.height(), 3 * list.fontMetrics().lineSpacing());
}

TEST(LongAddressPicture, ASheetWrapsALongAddressAndCutsNothing) {
    QDialog sheet;
    QVBoxLayout* column = SheetLook::sheetColumn(sheet, {.objectName = "longAddressSheet",
                                                         .title = Sentence::of("Invite %1", {"<b>Ada</b>"}),
                                                         .width = 360,
                                                         .spacing = 12,
                                                         .titleRole = TextRole::headline});
    column->addWidget(SheetLook::wrappingLabel("Send them this link:"));
    auto* link = new WrappingLabel(longAddress);
    link->setObjectName("link");
    link->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(link);
    auto* list = new QListWidget;
    list->setWordWrap(true);
    list->setItemDelegate(new WrappingItemDelegate(list));
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    new QListWidgetItem(QStringLiteral("someone_with_a_remarkably_long_unbroken_screen_name_indeed_and_more"),
                        list);
    new QListWidgetItem(QStringLiteral("Ada"), list);
    list->setFixedHeight(120);
    column->addWidget(list);
    column->addWidget(SheetLook::errorLine());
    sheet.show();
    testing::saveScreenshots(sheet, QStringLiteral("long-address-sheet"));
    EXPECT_LE(sheet.width(), 600) << "the address wraps instead of widening the sheet";
    EXPECT_LE(link->geometry().right(), sheet.width() - 20);
    EXPECT_GE(link->height(), 3 * link->fontMetrics().lineSpacing());
    EXPECT_GE(link->height(), link->heightForWidth(link->width()));
}

} // namespace
} // namespace velmorin
