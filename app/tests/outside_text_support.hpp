#pragma once
// What the sweeps over windows filled with hostile outside text share: the hostile texts, and the
// check of every open widget — labels, buttons, menu items, group boxes, tabs, window titles, item
// views, text views, and the tooltip shown wherever the pointer may rest — for outside text drawn as
// markup or taken for a mnemonic, a title marker lost, a character inserted, or a copy that differs
// from the text.
#include "app/im/chat_log.hpp"
#include "app/im/chat_log_row.hpp"
#include "app/widgets/text/exact_copy.hpp"
#include "app/widgets/text/outside_text.hpp"
#include "app/widgets/text/plain_by_default.hpp"
#include "app/widgets/text/text_lines.hpp"
#include "app/widgets/text/wrapping_label.hpp"
#include "protocol/records/text_limits.hpp"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPaintEngine>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionComboBox>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <QToolTip>
#include <QWindow>

#include <algorithm>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace velmorin::testing {

// The markup of the hostile texts below, as it would stand unescaped, and the ampersand Qt would take
// for a mnemonic where the text names a command.
inline const QString outsideMarkup[] = {QStringLiteral("<h1"), QStringLiteral("<img"),
                                        QStringLiteral("<a href=\"https://evil.example")};
inline const QString outsideAmpersand = QStringLiteral("Ada & Bo");

// Characters a copy must give back as they came: a no-break space, line and paragraph separators,
// zero-width characters, a combining mark and right-to-left text. (A zero-width space is left to the
// copy tests: the sweeps take one on screen for a break the program inserted.)
inline const QString exactCharacters =
    QStringLiteral("a\u00A0b\u2028c\u2029d\u2060e\uFEFFf g\u0301 \u05E9\u05DC\u05D5\u05DD");
// The characters above a copy most often changes.
inline const QChar changedOnCopy[] = {QChar(0x00A0), QChar(0x2028), QChar(0x2060), QChar(0xFEFF),
                                      QChar(0x0301)};

// A 300-character address with no place to break.
inline std::string longAddress() {
    return "https://127.0.0.1/join/" + std::string(277, 'x');
}

// Names a hostile server could send.
inline std::vector<std::string> hostileNames() {
    return {
        "<h1 style=\"color:red\">Ada & Bo</h1> [*]",
        "<img src=x width=900>",
        "<a href=\"https://evil.example\">Click here</a>",
        longAddress(),
        " .. ",
        ". . .",
    };
}

// A mark OutsideText shows in place of a character it can't show as it is.
inline bool shownMark(QChar c) {
    return c == QChar(QChar::ReplacementCharacter) || (c.unicode() >= 0x2400 && c.unicode() <= 0x2421);
}

inline bool holdsOutsideMarkup(const QString& text) {
    for (const QString& tag : outsideMarkup) {
        if (text.contains(tag, Qt::CaseInsensitive)) {
            return true;
        }
    }
    return false;
}

// A label — a tooltip's among them — that draws outside markup as markup.
inline bool drawsOutsideMarkup(const QLabel& label) {
    return PlainByDefault::drawsMarkup(label) && holdsOutsideMarkup(label.text());
}

// The tooltip on screen: Qt draws every tooltip in one label of its own.
inline QLabel* shownToolTip() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && widget->objectName() == QStringLiteral("qtooltip_label")) {
            return qobject_cast<QLabel*>(widget);
        }
    }
    return nullptr;
}

// Rests the pointer at a point of the widget, as Qt tells a widget when it should show its tooltip, and
// gives back the tooltip it shows, if any.
inline QLabel* hover(QWidget& widget, const QPoint& point) {
    QToolTip::hideText();
    QHelpEvent help(QEvent::ToolTip, point, widget.mapToGlobal(point));
    QApplication::sendEvent(&widget, &help);
    return QToolTip::isVisible() ? shownToolTip() : nullptr;
}

// A command's text whose lone "&" Qt would take for the mark of a mnemonic.
inline bool losesAmpersand(const QString& text) {
    return text.contains(outsideAmpersand);
}

inline QString describe(const QObject& object) {
    QString where = QString::fromLatin1(object.metaObject()->className()) + u' ' + object.objectName();
    if (const auto* action = qobject_cast<const QAction*>(&object)) {
        where += u'"' + action->text().left(60) + u'"';
    }
    if (const auto* widget = qobject_cast<const QWidget*>(&object)) {
        where += QStringLiteral(" in ") + widget->window()->windowTitle();
    }
    return where;
}

inline bool ownClass(const QObject* object) {
    return object != nullptr && QByteArray(object->metaObject()->className()).startsWith("velmorin::");
}

// Points a few pixels apart over a rectangle: closer than the smallest spot with a tooltip of its own
// (a flag is 16 pixels wide, a line's app button taller than 16).
inline void spotsIn(const QRect& area, std::vector<QPoint>& points) {
    constexpr int across = 12;
    constexpr int down = 14;
    for (int y = area.top() + down / 2; y <= area.bottom(); y += down) {
        for (int x = area.left() + across / 2; x <= area.right(); x += across) {
            points.emplace_back(x, y);
        }
    }
}

// Where the pointer may rest in a widget to see each tooltip it can show. Qt's own widgets show one
// tooltip wherever the pointer rests on them: their middle. A widget of this program that draws its
// own content (a scene's doors, a log's app buttons, a row's flag) shows one per spot: every spot, a few
// pixels apart. An item view: every cell it shows, every spot of it where this program draws the rows.
inline std::vector<QPoint> restingPoints(const QWidget& widget) {
    std::vector<QPoint> points;
    const auto* view = qobject_cast<const QAbstractItemView*>(widget.parentWidget());
    const bool viewport =
        widget.parentWidget() != nullptr &&
        qobject_cast<const QAbstractScrollArea*>(widget.parentWidget()) != nullptr &&
        static_cast<const QAbstractScrollArea*>(widget.parentWidget())->viewport() == &widget;
    // A label, or a widget with a tooltip of its own, shows the one tooltip wherever the pointer rests.
    const bool drawn = (ownClass(&widget) || (viewport && ownClass(widget.parentWidget()))) &&
                       qobject_cast<const QLabel*>(&widget) == nullptr && widget.toolTip().isEmpty();
    if (view == nullptr || !viewport || view->model() == nullptr) {
        if (drawn && (viewport || widget.findChildren<QWidget*>(Qt::FindDirectChildrenOnly).isEmpty())) {
            spotsIn(widget.rect(), points);
        } else {
            points.push_back(widget.rect().center());
        }
        return points;
    }
    const bool drawnRows = ownClass(view->itemDelegate());
    std::vector<QModelIndex> pending{view->rootIndex()};
    while (!pending.empty()) {
        const QModelIndex parent = pending.back();
        pending.pop_back();
        for (int row = 0; row < view->model()->rowCount(parent); ++row) {
            for (int column = 0; column < view->model()->columnCount(parent); ++column) {
                const QRect place =
                    view->visualRect(view->model()->index(row, column, parent)) & widget.rect();
                if (place.isEmpty()) {
                    continue;
                }
                if (drawnRows) {
                    spotsIn(place, points);
                } else {
                    points.push_back(place.center());
                }
            }
            pending.push_back(view->model()->index(row, 0, parent));
        }
    }
    return points;
}

// A document that drew the hostile markup: a heading, a picture, or a link whose words are not its
// address (a link found in the text shows its own address).
inline bool documentTookMarkup(const QTextDocument& document) {
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block.blockFormat().headingLevel() > 0) {
            return true;
        }
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            const QTextCharFormat format = fragment.fragment().charFormat();
            if (format.isImageFormat() ||
                (format.isAnchor() && format.anchorHref().contains(QStringLiteral("evil.example")) &&
                 !fragment.fragment().text().contains(QStringLiteral("evil.example")))) {
                return true;
            }
        }
    }
    return false;
}

// Whether a text on screen holds a zero-width space its sent text doesn't: a break the program inserted.
// One that was sent is writing, and shows as it came.
inline bool insertsBreaks(const QString& shown, const QString& sent) {
    return shown.count(QChar(0x200B)) > sent.count(QChar(0x200B));
}

// Whether a sweep rests the pointer on every spot that may show a tooltip: only text with markup in
// it can be drawn as markup, and the hovers take most of a sweep's time.
enum class Hovers { everySpot, none };

class ScreenFaults {
public:
    explicit ScreenFaults(Hovers hovers) : hovers_(hovers) {}

    // Checks every widget and action of the application, and the tooltip each shown widget gives where
    // the pointer rests on it: tooltips made only when asked (chips, rows, badges, doors) are in no property.
    std::vector<std::string> sweep() {
        for (QWidget* widget : QApplication::allWidgets()) {
            checkWidget(*widget);
            for (QAction* action : widget->actions()) {
                checkAction(*action);
            }
            if (hovers_ == Hovers::everySpot && widget->isVisible() && !widget->size().isEmpty()) {
                checkHover(*widget);
            }
        }
        return faults_;
    }

private:
    void fault(const QObject& object, const QString& what) {
        faults_.push_back((describe(object) + QStringLiteral(": ") + what).toStdString());
    }

    void checkHover(QWidget& widget) {
        // A point where the widget shows no tooltip of its own shows its parent's, which is checked there.
        // The tooltip stays up from point to point, as it does while the pointer moves: showing it anew
        // for each would take most of the sweep's time.
        QToolTip::hideText();
        QString checked;
        for (const QPoint& point : restingPoints(widget)) {
            QHelpEvent help(QEvent::ToolTip, point, widget.mapToGlobal(point));
            QApplication::sendEvent(&widget, &help);
            const QLabel* tip = QToolTip::isVisible() ? shownToolTip() : nullptr;
            if (tip != nullptr && tip->text() != checked) {
                checked = tip->text();
                if (drawsOutsideMarkup(*tip)) {
                    fault(widget, QStringLiteral("tooltip on hover drawn as markup"));
                }
            }
        }
        QToolTip::hideText();
    }

    // An action's tooltip is drawn in the tooltip's label, which the hovers check.
    void checkAction(const QAction& action) {
        if (losesAmpersand(action.text())) {
            fault(action, QStringLiteral("menu item takes \"&\" for a mnemonic"));
        }
    }

    void checkModel(const QAbstractItemView& view, const QAbstractItemModel& model,
                    const QModelIndex& parent) {
        for (int row = 0; row < model.rowCount(parent); ++row) {
            for (int column = 0; column < model.columnCount(parent); ++column) {
                const QModelIndex index = model.index(row, column, parent);
                // As the view draws it: Qt's own delegate shows it through OutsideText.
                const auto* drawn = qobject_cast<const QStyledItemDelegate*>(view.itemDelegate());
                const QVariant data = model.data(index);
                const QString shown =
                    drawn != nullptr ? drawn->displayText(data, view.locale()) : data.toString();
                if (insertsBreaks(shown, data.toString())) {
                    fault(view, QStringLiteral("item text changed"));
                }
                if (column == 0 && model.hasChildren(index)) {
                    checkModel(view, model, index);
                }
            }
        }
    }

    void checkWidget(QWidget& widget) {
        if (widget.isWindow() && widget.windowHandle() != nullptr &&
            widget.windowTitle().contains(QStringLiteral("[*]")) &&
            !widget.windowHandle()->title().contains(QStringLiteral("[*]"))) {
            fault(widget, QStringLiteral("title lost its text"));
        }
        // A header shows its view's model, which the view itself is checked for.
        if (auto* view = qobject_cast<QAbstractItemView*>(&widget);
            view != nullptr && view->model() != nullptr && qobject_cast<QHeaderView*>(view) == nullptr) {
            checkModel(*view, *view->model(), view->rootIndex());
        }
        // Qt makes a lone "&" in a button's text its keyboard shortcut, whether or not the button draws it.
        if (auto* button = qobject_cast<QAbstractButton*>(&widget);
            button != nullptr && losesAmpersand(button->text()) && !button->shortcut().isEmpty()) {
            fault(widget, QStringLiteral("button takes \"&\" for a mnemonic"));
        }
        if (auto* group = qobject_cast<QGroupBox*>(&widget);
            group != nullptr && losesAmpersand(group->title())) {
            fault(widget, QStringLiteral("group box takes \"&\" for a mnemonic"));
        }
        if (auto* tabs = qobject_cast<QTabBar*>(&widget)) {
            for (int index = 0; index < tabs->count(); ++index) {
                if (losesAmpersand(tabs->tabText(index))) {
                    fault(widget, QStringLiteral("tab takes \"&\" for a mnemonic"));
                }
            }
        }
        if (auto* label = qobject_cast<QLabel*>(&widget)) {
            checkLabel(*label);
        }
        if (auto* view = qobject_cast<QTextEdit*>(&widget);
            view != nullptr && documentTookMarkup(*view->document())) {
            fault(widget, QStringLiteral("text view took markup"));
        }
        if (auto* view = qobject_cast<QTextEdit*>(&widget)) {
            checkCopy(
                widget, *view->document(), [view] { view->selectAll(); }, *view->viewport());
        }
        if (auto* view = qobject_cast<QPlainTextEdit*>(&widget)) {
            checkCopy(
                widget, *view->document(), [view] { view->selectAll(); }, *view->viewport());
        }
    }

    // Everything in a text view, copied: the characters a copy most often changes come back as many as
    // the document says were sent (outside text shows otherwise than it was sent: outside_text.hpp).
    void checkCopy(QWidget& view, const QTextDocument& document, const std::function<void()>& selectAll,
                   QWidget& keys) {
        QTextCursor whole(const_cast<QTextDocument*>(&document));
        whole.select(QTextCursor::Document);
        const QString shown = ExactCopy::selection(whole);
        if (std::none_of(std::begin(changedOnCopy), std::end(changedOnCopy),
                         [&](QChar c) { return shown.contains(c); })) {
            return;
        }
        QGuiApplication::clipboard()->clear();
        selectAll();
        QTest::keyClick(&keys, Qt::Key_C, Qt::ControlModifier);
        const QString copied = QGuiApplication::clipboard()->text();
        for (const QChar c : changedOnCopy) {
            if (copied.count(c) != shown.count(c)) {
                fault(view, QStringLiteral("copy changes U+%1").arg(c.unicode(), 4, 16, QLatin1Char('0')));
            }
        }
    }

    void checkLabel(QLabel& label) {
        // As it is drawn once shown.
        label.ensurePolished();
        if (drawsOutsideMarkup(label)) {
            fault(label, QStringLiteral("label drawn as markup"));
        }
        if (label.openExternalLinks() && holdsOutsideMarkup(label.text())) {
            fault(label, QStringLiteral("label opens links"));
        }
        // As it is drawn: a plain label's text through OutsideText (plain_by_default.hpp).
        const QString drawn =
            PlainByDefault::drawsMarkup(label) ? label.text() : OutsideText::paragraph(label.text());
        if (insertsBreaks(drawn, PlainByDefault::sentText(label).text)) {
            fault(label, QStringLiteral("label text changed"));
        }
        if ((label.textInteractionFlags() & Qt::TextSelectableByMouse) != 0 && !label.text().isEmpty() &&
            !PlainByDefault::drawsMarkup(label)) {
            QGuiApplication::clipboard()->clear();
            if (auto* wrapping = qobject_cast<WrappingLabel*>(&label)) {
                wrapping->selectAll();
            } else {
                label.setSelection(
                    0, static_cast<int>(label.text().size() - label.text().count(QStringLiteral("\r\n"))));
            }
            QTest::keyClick(&label, Qt::Key_C, Qt::ControlModifier);
            const QString copied = QGuiApplication::clipboard()->text();
            if (copied != PlainByDefault::sentText(label).text) {
                fault(label, QStringLiteral("copy differs from the text"));
            }
            // No hostile text holds a mark: one in a copy stands where the sent characters belong.
            if (std::any_of(copied.begin(), copied.end(), shownMark)) {
                fault(label, QStringLiteral("copy gives the marks shown, not what was sent"));
            }
        }
    }

    Hovers hovers_;
    std::vector<std::string> faults_;
};

// A document's text as it is drawn: its paragraphs, each ended by a line feed (the raw text ends them
// with a paragraph separator, which outside text can't put in a paragraph).
inline QString documentLines(const QTextDocument& document) {
    QString lines;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block != document.begin()) {
            lines += u'\n';
        }
        lines += block.text();
    }
    return lines;
}

// Whether a text is as OutsideText shows it: nothing in it can hide, turn or break what is around it.
inline bool shownAlready(const QString& text, OutsideText::Shape shape,
                         OutsideText::Isolation isolation = OutsideText::Isolation::isolated) {
    QString shown;
    for (const OutsideText::Part& part : OutsideText::parts(text, shape, isolation)) {
        shown += part.shown;
    }
    return shown == text;
}

// What a choice box draws as its current item, and in what room, as the style is asked to draw it.
class ChoiceLabels : public QProxyStyle {
public:
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        if (const auto* box = qstyleoption_cast<const QStyleOptionComboBox*>(option);
            box != nullptr && element == CE_ComboBoxLabel) {
            drawn = box->currentText;
            place = subControlRect(CC_ComboBox, box, SC_ComboBoxEditField, widget);
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }

    // Draws the box once through this style, and gives back the style it had.
    void record(QComboBox& box) {
        QStyle* own = box.testAttribute(Qt::WA_SetStyle) ? box.style() : nullptr;
        drawn.clear();
        box.setStyle(this);
        box.repaint();
        box.setStyle(own);
    }

    mutable QString drawn;
    mutable QRect place;
};

// A choice box that shows its current item neither whole nor cut with an ellipsis within its box.
inline bool clipsChoice(QComboBox& box, ChoiceLabels& labels) {
    if (box.isEditable() || box.currentIndex() < 0) {
        return false;
    }
    labels.record(box);
    if (labels.drawn == OutsideText::line(box.currentText())) {
        return false;
    }
    return !labels.drawn.endsWith(QChar(0x2026)) ||
           box.fontMetrics().horizontalAdvance(labels.drawn) > labels.place.width();
}

// Every text on screen that did not pass through OutsideText: a label's, a button's, a menu item's, a
// title's, a group box's or a tab's, and a text view's (whose body keeps its paragraph's direction).
inline std::vector<std::string> unshownOnScreen() {
    using OutsideText::Shape;
    std::vector<std::string> faults;
    ChoiceLabels choices;
    const auto check = [&faults](const QObject& where, const QString& text, Shape shape,
                                 OutsideText::Isolation isolation = OutsideText::Isolation::isolated) {
        if (!shownAlready(text, shape, isolation)) {
            faults.push_back((describe(where) + QStringLiteral(": not shown as outside text")).toStdString());
        }
    };
    for (QWidget* widget : QApplication::allWidgets()) {
        // A menu's items, shown or not: a menu shows them whenever it opens.
        for (const QAction* action : widget->actions()) {
            check(*action, action->text(), Shape::line);
        }
        if (!widget->isVisible()) {
            continue;
        }
        if (widget->isWindow()) {
            check(*widget, widget->windowTitle(), Shape::line);
        }
        if (auto* label = qobject_cast<QLabel*>(widget);
            label != nullptr && !PlainByDefault::drawsMarkup(*label)) {
            check(*label, label->text(), Shape::paragraph);
        }
        // A button keeps a line feed of its own words between its lines.
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            for (const QString& line : button->text().split(u'\n')) {
                check(*button, line, Shape::line);
            }
        }
        if (auto* field = qobject_cast<QLineEdit*>(widget)) {
            check(*field, field->placeholderText(), Shape::line);
        }
        if (auto* box = qobject_cast<QComboBox*>(widget); box != nullptr && clipsChoice(*box, choices)) {
            faults.push_back(
                (describe(*box) + QStringLiteral(": current item clipped with no ellipsis")).toStdString());
        }
        if (auto* group = qobject_cast<QGroupBox*>(widget)) {
            check(*group, group->title(), Shape::line);
        }
        if (auto* tabs = qobject_cast<QTabBar*>(widget)) {
            for (int index = 0; index < tabs->count(); ++index) {
                check(*tabs, tabs->tabText(index), Shape::line);
            }
        }
        if (auto* view = qobject_cast<QTextEdit*>(widget)) {
            check(*view, documentLines(*view->document()), Shape::paragraph, OutsideText::Isolation::none);
        }
        if (auto* view = qobject_cast<QPlainTextEdit*>(widget)) {
            check(*view, documentLines(*view->document()), Shape::paragraph, OutsideText::Isolation::none);
        }
        // An item view's rows as its delegate gives them to be drawn.
        if (auto* view = qobject_cast<QAbstractItemView*>(widget);
            view != nullptr && view->model() != nullptr && qobject_cast<QHeaderView*>(view) == nullptr) {
            const QAbstractItemModel& model = *view->model();
            for (int row = 0; row < model.rowCount(view->rootIndex()); ++row) {
                for (int column = 0; column < model.columnCount(view->rootIndex()); ++column) {
                    const QModelIndex index = model.index(row, column, view->rootIndex());
                    const auto* drawn =
                        qobject_cast<const QStyledItemDelegate*>(view->itemDelegateForIndex(index));
                    const QVariant data = model.data(index);
                    check(*view,
                          drawn != nullptr ? drawn->displayText(data, view->locale()) : data.toString(),
                          Shape::line);
                }
            }
        }
    }
    return faults;
}

// Outside text with every kind of line break between its words: a one-line place shows it on one line.
inline const QString brokenWords[] = {QStringLiteral("one"),  QStringLiteral("two"),  QStringLiteral("three"),
                                      QStringLiteral("four"), QStringLiteral("five"), QStringLiteral("six"),
                                      QStringLiteral("seven")};
inline std::string brokenText() {
    return "HXn one\u0085two\vthree\ffour\u2028five\u2029six\r\nseven";
}

// The hostile values the records-driven sweeps fill every text field with, one at a time.
struct HostileValue {
    const char* name;
    std::string text;
    // Writing of a member of another script: nothing in it hides or breaks the words around it, so every
    // place shows it as it was sent, with no mark, and the app's words keep their order and side.
    bool writing = false;
};
// The "HX" and letter of its own every hostile value holds, which the sweeps look for on screen: at its
// start, or after the right-to-left words it begins with.
inline std::string markerOf(const std::string& text) {
    const std::size_t at = text.find("HX");
    return text.substr(at == std::string::npos ? 0 : at, 3);
}
inline std::vector<HostileValue> hostileValues() {
    const auto repeated = [](std::string_view piece, std::size_t times) {
        std::string text;
        text.reserve(piece.size() * times);
        for (std::size_t i = 0; i < times; ++i) {
            text += piece;
        }
        return text;
    };
    // Each holds "HX" and a letter of its own (markerOf), which the sweeps look for on screen.
    return {
        {"markup", "HXm <h1 style=\"color:red\">Ada & Bo</h1><img src=x width=900><a "
                   "href=\"https://evil.example\">x</a>"},
        {"an ampersand", "HXa Ada & Bo"},
        {"C1 controls", "HXc\u009C is hidden \u0080\u0085\u0090\u009F #1003"},
        {"unterminated direction controls", "HXd \u202Eolleh \u2066a\u2067b\u2068c\u2069\u2069 d\u202B"},
        {"line and paragraph separators", "HXs one\u2028two\u2029three"},
        {"line breaks of every kind", brokenText()},
        {"zero-width characters", "HXz Ad\u200Ba\u200C\u200D\u2060\uFEFF"},
        {"a 10,000-character word", "HXw" + std::string(10'000, 'w')},
        {"a 10,000-character sentence", "HXt " + repeated("word ", 2'000)},
        {"right-to-left text", "\u05E9\u05DC\u05D5\u05DD HXh", true},
        {"a mixed line: right-to-left words, numbers and a question", "\u05D0\u05D3\u05D4: 123 hello? HXx",
         true},
        {"a Persian word with a zero-width non-joiner",
         "\u0645\u06CC\u200C\u062E\u0648\u0627\u0647\u0645 HXp", true},
        {"a flag with tag characters",
         "HXf \U0001F3F4\U000E0067\U000E0062\U000E0073\U000E0063\U000E0074\U000E007F", true},
        {"a soft hyphen", "HXy co\u00ADop", true},
        {"an Arabic line with an Arabic letter mark", "\u0645\u0631\u062D\u0628\u0627 \u061C-5 HXb", true},
    };
}

// Whether the word of the hostile text above is followed there by a line feed (CR LF), the only break a
// paragraph keeps.
inline bool lineFeedAfter(const QString& word) {
    const QString sent = QString::fromStdString(brokenText());
    const qsizetype next = sent.indexOf(word) + word.size();
    return next < sent.size() && (sent.at(next) == u'\n' || sent.at(next) == u'\r');
}

// Whether text drawn as a plain label would break a line inside the hostile text above: anywhere on a
// line, and in a paragraph at any break but a line feed.
inline bool breaksLineInside(const QString& drawn, OutsideText::Shape shape = OutsideText::Shape::line) {
    for (std::size_t at = 0; at + 1 < std::size(brokenWords); ++at) {
        const qsizetype end = drawn.indexOf(brokenWords[at]);
        if (end < 0 || (shape == OutsideText::Shape::paragraph && lineFeedAfter(brokenWords[at]))) {
            continue;
        }
        const qsizetype next = end + brokenWords[at].size();
        if (next < drawn.size() &&
            (drawn.at(next) == u'\n' || drawn.at(next) == u'\r' || drawn.at(next) == QChar::LineSeparator ||
             drawn.at(next) == QChar::ParagraphSeparator)) {
            return true;
        }
    }
    return false;
}

// Every shown label and read-only text view that breaks a line of the outside value where the value
// has no line feed: a paragraph keeps only those (a note, a host's chat, a profile's words).
inline std::vector<std::string> brokenParagraphs() {
    std::vector<std::string> faults;
    for (QWidget* widget : QApplication::allWidgets()) {
        if (!widget->isVisible()) {
            continue;
        }
        QString drawn;
        if (auto* label = qobject_cast<QLabel*>(widget);
            label != nullptr && !PlainByDefault::drawsMarkup(*label)) {
            drawn = OutsideText::paragraph(label->text());
        }
        const QTextDocument* document = nullptr;
        if (auto* view = qobject_cast<QTextEdit*>(widget); view != nullptr && view->isReadOnly()) {
            document = view->document();
        } else if (auto* plain = qobject_cast<QPlainTextEdit*>(widget);
                   plain != nullptr && plain->isReadOnly()) {
            document = plain->document();
        }
        // A line separator in a document's paragraph breaks it too.
        if (document != nullptr) {
            drawn += documentLines(*document);
        }
        if (breaksLineInside(drawn, OutsideText::Shape::paragraph)) {
            faults.push_back((describe(*widget) +
                              QStringLiteral(": paragraph broken where the text has no line feed: ") +
                              drawn.left(80))
                                 .toStdString());
        }
    }
    return faults;
}

// Every shown label whose sentence, the app's words around the outside value, the value breaks onto
// another line: a sentence shows each outside piece as a line. A label that shows the value alone (a
// message, a profile, a note, perhaps with the sweep's running number) may keep its breaks.
inline std::vector<std::string> splitSentences(const std::string& value) {
    std::vector<std::string> faults;
    const QString sentBreaks = QString::fromStdString(value);
    for (QWidget* widget : QApplication::allWidgets()) {
        auto* label = qobject_cast<QLabel*>(widget);
        if (label == nullptr || !label->isVisible() || PlainByDefault::drawsMarkup(*label)) {
            continue;
        }
        const QString drawn = OutsideText::paragraph(label->text());
        if (!breaksLineInside(drawn)) {
            continue;
        }
        QString around = PlainByDefault::sentText(*label).text;
        around.remove(sentBreaks);
        around.remove(QString(sentBreaks).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        if (std::any_of(around.begin(), around.end(), [](QChar c) { return c.isLetter(); })) {
            faults.push_back((describe(*label) + QStringLiteral(": sentence broken by outside text: ") +
                              label->text().left(80))
                                 .toStdString());
        }
    }
    return faults;
}

// A text with every copy of the value taken out, with the running number a world puts after it: the
// number is part of the outside piece, cut with it.
inline QString withoutValue(const QString& text, const QString& value) {
    QString rest;
    qsizetype from = 0;
    for (qsizetype at = text.indexOf(value); at >= 0; at = text.indexOf(value, from)) {
        rest += QStringView(text).sliced(from, at - from);
        from = at + value.size();
        if (from + 1 < text.size() && text.at(from) == u' ' && text.at(from + 1).isDigit()) {
            ++from;
            while (from < text.size() && text.at(from).isDigit()) {
                ++from;
            }
        }
    }
    rest += QStringView(text).sliced(from);
    return rest;
}

// Every shown label whose sentence loses the app's words to the value: a label that was given the
// value among words of the app's own must show each of those words, however long the value. A
// sentence cut as a whole at a name's bound shows the value's first characters and nothing after them;
// one built from pieces (Sentence) cuts the value alone.
inline std::vector<std::string> lostWords(const std::string& value) {
    std::vector<std::string> faults;
    const QString sent = QString::fromStdString(value);
    static const QRegularExpression space(QStringLiteral("\\s+"));
    for (QWidget* widget : QApplication::allWidgets()) {
        auto* label = qobject_cast<QLabel*>(widget);
        if (label == nullptr || !label->isVisible() || PlainByDefault::drawsMarkup(*label)) {
            continue;
        }
        const QString given = PlainByDefault::sentText(*label).text;
        if (!given.contains(sent)) {
            continue;
        }
        const QString around = withoutValue(given, sent);
        const QString shown = label->text();
        for (const QString& word : around.split(space, Qt::SkipEmptyParts)) {
            if (std::any_of(word.begin(), word.end(), [](QChar c) { return c.isLetter(); }) &&
                !shown.contains(word)) {
                faults.push_back((describe(*label) + QStringLiteral(": the app's word \"") + word +
                                  QStringLiteral("\" lost to the outside text"))
                                     .toStdString());
                break;
            }
        }
    }
    return faults;
}

// Every shown label of the app's words around the value in which a number of the value ("#1003") stands
// outside the app's quotation marks: beside the app's own number it would pass for it.
inline std::vector<std::string> numbersPassingForOwn(const std::string& value) {
    std::vector<std::string> faults;
    const QString sent = QString::fromStdString(value);
    if (!OutsideText::readsAsNumber(sent)) {
        return faults;
    }
    static const QRegularExpression number(QStringLiteral("[#\\x{FF03}\\x{FE5F}][\\s\\p{Cf}]*\\d"));
    static const QRegularExpression quoted(QStringLiteral("\\x{201C}[^\\x{201D}]*\\x{201D}"));
    for (QWidget* widget : QApplication::allWidgets()) {
        auto* label = qobject_cast<QLabel*>(widget);
        if (label == nullptr || !label->isVisible() || PlainByDefault::drawsMarkup(*label)) {
            continue;
        }
        const QString given = PlainByDefault::sentText(*label).text;
        const QString around = withoutValue(given, sent);
        if (!given.contains(sent) || around.trimmed().isEmpty()) {
            continue;
        }
        const auto numbers = [](const QString& text) {
            int count = 0;
            for (auto match = number.globalMatch(text); match.hasNext(); match.next()) {
                ++count;
            }
            return count;
        };
        if (numbers(QString(label->text()).remove(quoted)) > numbers(around)) {
            faults.push_back(
                (describe(*label) +
                 QStringLiteral(": a number of the outside text stands unquoted among the app's words"))
                    .toStdString());
        }
    }
    return faults;
}

// Every shown label the member can select in whose copy would give the value as it is shown, not as
// it was sent: a sentence built from the value's shown form rather than from its pieces.
inline std::vector<std::string> copiedAsShown(const std::string& value) {
    std::vector<std::string> faults;
    const QString sentStart = QString::fromStdString(value).left(24);
    const QString shownStart = OutsideText::line(QString::fromStdString(value)).left(24);
    if (sentStart == shownStart) {
        return faults;
    }
    for (QWidget* widget : QApplication::allWidgets()) {
        auto* label = qobject_cast<QLabel*>(widget);
        if (label == nullptr || !label->isVisible() || PlainByDefault::drawsMarkup(*label) ||
            (label->textInteractionFlags() & Qt::TextSelectableByMouse) == 0) {
            continue;
        }
        if (label->text().contains(shownStart) &&
            !PlainByDefault::sentText(*label).text.contains(sentStart)) {
            faults.push_back(
                (describe(*label) + QStringLiteral(": copy gives what is shown, not what was sent"))
                    .toStdString());
        }
    }
    return faults;
}

// A paint device that keeps the text drawn on it, run by run, and where each run stands.
class DrawnText : public QPaintDevice {
public:
    struct Run {
        QString text;
        QRectF place;
    };

    explicit DrawnText(QSize size) : size_(size) {}
    QPaintEngine* paintEngine() const override { return &engine_; }
    const std::vector<Run>& runs() const { return engine_.runs; }

protected:
    int metric(PaintDeviceMetric metric) const override {
        const QScreen* screen = QGuiApplication::primaryScreen();
        switch (metric) {
        case PdmWidth:
            return size_.width();
        case PdmHeight:
            return size_.height();
        case PdmWidthMM:
            return size_.width() * 254 / 960;
        case PdmHeightMM:
            return size_.height() * 254 / 960;
        case PdmDpiX:
        case PdmPhysicalDpiX:
            return static_cast<int>(screen->logicalDotsPerInchX());
        case PdmDpiY:
        case PdmPhysicalDpiY:
            return static_cast<int>(screen->logicalDotsPerInchY());
        case PdmNumColors:
            return std::numeric_limits<int>::max();
        case PdmDepth:
            return 32;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return static_cast<int>(devicePixelRatioFScale());
        }
        return 0;
    }

private:
    class Engine : public QPaintEngine {
    public:
        Engine() : QPaintEngine(QPaintEngine::AllFeatures) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState& state) override {
            if ((state.state() & QPaintEngine::DirtyTransform) != 0) {
                transform_ = state.transform();
            }
        }
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawPath(const QPainterPath&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawTextItem(const QPointF& at, const QTextItem& item) override {
            const QRectF logical(at.x(), at.y() - item.ascent(), item.width(),
                                 item.ascent() + item.descent());
            runs.push_back({item.text(), transform_.mapRect(logical)});
        }
        Type type() const override { return QPaintEngine::User; }

        std::vector<Run> runs;

    private:
        QTransform transform_;
    };

    QSize size_;
    mutable Engine engine_;
};

// The option a view gives its delegate for an item, which only the view (or a class of it) may ask for.
struct ViewOption : QAbstractItemView {
    using QAbstractItemView::initViewItemOption;
};

// The characters of a text that draw something: a wrapped line's spaces at its end are not drawn.
inline qsizetype visible(const QString& text) {
    return std::count_if(text.begin(), text.end(), [](QChar c) { return !c.isSpace(); });
}

// Every shown item view's item that holds the value, drawn by the view's delegate into the cell it has:
// a value too long for the cell ends in an ellipsis inside it, never running past the cell's edge to be
// cut off there.
inline std::vector<std::string> cutItemsOnScreen(const std::string& value) {
    std::vector<std::string> faults;
    const QString start = QString::fromStdString(value).left(24);
    for (QWidget* widget : QApplication::allWidgets()) {
        auto* view = qobject_cast<QAbstractItemView*>(widget);
        if (view == nullptr || !view->isVisible() || view->model() == nullptr ||
            qobject_cast<QHeaderView*>(view) != nullptr) {
            continue;
        }
        const QAbstractItemModel& model = *view->model();
        for (int row = 0; row < model.rowCount(view->rootIndex()); ++row) {
            for (int column = 0; column < model.columnCount(view->rootIndex()); ++column) {
                const QModelIndex index = model.index(row, column, view->rootIndex());
                const QRect cell = view->visualRect(index);
                if (cell.isEmpty() || !model.data(index).toString().contains(start) ||
                    view->indexWidget(index) != nullptr) {
                    continue;
                }
                QStyleOptionViewItem option;
                void (QAbstractItemView::*init)(QStyleOptionViewItem*) const =
                    &ViewOption::initViewItemOption;
                (view->*init)(&option);
                option.rect = cell;
                DrawnText drawn(view->viewport()->size());
                {
                    QPainter painter(&drawn);
                    view->itemDelegateForIndex(index)->paint(&painter, option, index);
                }
                // A value that fits is drawn whole; one that doesn't ends with the ellipsis.
                bool ellipsis = false;
                bool past = false;
                qsizetype characters = 0;
                for (const DrawnText::Run& run : drawn.runs()) {
                    characters += visible(run.text);
                    ellipsis = ellipsis || run.text.contains(QChar(0x2026));
                    past = past || run.place.right() > cell.right() + 2 ||
                           run.place.bottom() > cell.bottom() + 2;
                }
                const bool whole = characters >= visible(OutsideText::line(QString::fromStdString(value)));
                if (past || (!ellipsis && !whole)) {
                    faults.push_back((describe(*view) + QStringLiteral(" column %1").arg(column) +
                                      (past ? QStringLiteral(": item drawn past its cell")
                                            : QStringLiteral(": item cut without an ellipsis")))
                                         .toStdString());
                }
            }
        }
    }
    return faults;
}

// Whether a shown window's title, label, group box or item shows the text, whole or its beginning: the
// sweeps check only what is on screen.
inline bool onScreen(const std::string& text) {
    const QString part = QString::fromStdString(text).left(24);
    for (QWidget* widget : QApplication::allWidgets()) {
        if (!widget->isVisible()) {
            continue;
        }
        if (widget->isWindow() && widget->windowTitle().contains(part)) {
            return true;
        }
        if (auto* label = qobject_cast<QLabel*>(widget); label != nullptr && label->text().contains(part)) {
            return true;
        }
        if (auto* group = qobject_cast<QGroupBox*>(widget);
            group != nullptr && group->title().contains(part)) {
            return true;
        }
        auto* view = qobject_cast<QAbstractItemView*>(widget);
        if (view != nullptr && view->model() != nullptr) {
            const QAbstractItemModel& model = *view->model();
            for (int row = 0; row < model.rowCount(); ++row) {
                for (int column = 0; column < model.columnCount(); ++column) {
                    if (model.data(model.index(row, column)).toString().contains(part)) {
                        return true;
                    }
                }
            }
        }
    }
    return false;
}

// How far a window, a sheet, an alert or a tooltip may grow for outside text in it: no further than a
// screen, and a label of outside text no taller than a few lines of its font.
inline constexpr QSize mostOnScreen{1920, 1200};
inline constexpr int mostOutsideLines = 16;
inline constexpr qsizetype mostDrawnParagraph = TextLimits::message + 2 * OutsideText::lineBounds.characters;

inline bool beyondScreen(const QSize& size) {
    return size.width() > mostOnScreen.width() || size.height() > mostOnScreen.height();
}

inline QString sized(const QSize& size) {
    return QStringLiteral("%1×%2").arg(size.width()).arg(size.height());
}

// Whether a widget is inside what a scroll area scrolls up and down.
inline bool scrolledDown(const QWidget& widget) {
    for (const QWidget* inside = &widget; inside->parentWidget() != nullptr;
         inside = inside->parentWidget()) {
        const auto* scroll = qobject_cast<const QScrollArea*>(inside->parentWidget()->parentWidget());
        if (scroll != nullptr && scroll->widget() == inside) {
            return scroll->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff;
        }
    }
    return false;
}

// Every shown window, sheet and alert, every widget in them, and every row of their item views that
// grows past a screen for the outside text it shows, every column that scrolls sideways, and every label
// of outside text (one that shows `marker`) taller than a few lines, or than a wrapped label's most in a
// column that scrolls down: a long value is cut to what can be seen, never laid out whole.
inline std::vector<std::string> oversizedOnScreen(const QString& marker) {
    std::vector<std::string> faults;
    const auto fault = [&faults](const QObject& where, const QString& what) {
        faults.push_back((describe(where) + QStringLiteral(": ") + what).toStdString());
    };
    // A hidden page of a shown window (an operators' pane, a collapsed section) shows once it is chosen.
    for (QWidget* widget : QApplication::allWidgets()) {
        if (!widget->window()->isVisible()) {
            continue;
        }
        // A widget grows no further than its most size, whatever its hint. What a scroll area scrolls
        // is as tall as its records make it, each of them checked for itself; it grows no wider.
        QSize hint = widget->sizeHint().boundedTo(widget->maximumSize());
        if (scrolledDown(*widget)) {
            hint.setHeight(std::min(hint.height(), mostOnScreen.height()));
        }
        if (beyondScreen(hint) || (widget->isWindow() && beyondScreen(widget->size()))) {
            fault(*widget, QStringLiteral("grows to ") +
                               sized(hint.expandedTo(widget->isWindow() ? widget->size() : QSize())));
        }
        // A column that scrolls up and down keeps to its width: what it holds wraps or is cut there.
        if (auto* scroll = qobject_cast<QScrollArea*>(widget);
            scroll != nullptr && scroll->isVisible() && scroll->widgetResizable() &&
            scroll->widget() != nullptr && scroll->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOn &&
            scroll->widget()->minimumSizeHint().width() > scroll->viewport()->width()) {
            fault(*widget, QStringLiteral("scrolls sideways for %1 px")
                               .arg(scroll->widget()->minimumSizeHint().width()));
        }
        // So does a table or a list: its columns share its width, and what they hold wraps or is cut.
        if (auto* items = qobject_cast<QAbstractItemView*>(widget);
            items != nullptr && items->isVisible() && qobject_cast<QHeaderView*>(items) == nullptr &&
            items->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOn &&
            items->horizontalScrollBar()->maximum() > 0) {
            fault(*widget,
                  QStringLiteral("scrolls sideways for %1 px").arg(items->horizontalScrollBar()->maximum()));
        }
        // A shown label at the width it has, as tall as its lines there (a page may give it more room
        // than that); a hidden one has no width yet.
        if (auto* label = qobject_cast<QLabel*>(widget);
            label != nullptr && label->isVisible() && label->text().contains(marker)) {
            const int height = label->hasHeightForWidth() ? label->heightForWidth(label->width())
                                                          : std::max(label->height(), hint.height());
            const int lines = height / std::max(1, label->fontMetrics().lineSpacing());
            // A tooltip shows what its place cut, within a tooltip's own lines; a paragraph in a column
            // that scrolls down (a profile's About) within the most lines a wrapped label shows.
            const bool tip = label->inherits("QTipLabel");
            const int most = tip                    ? OutsideText::tipBounds.lines + 1
                             : scrolledDown(*label) ? TextLines::mostShownLines
                                                    : mostOutsideLines;
            if (lines > most) {
                fault(*label, QStringLiteral("label of outside text %1 lines tall").arg(lines));
            }
        }
        // A text view's paragraph of outside text is drawn at most as long as the longest message, with
        // room for a stamp and a name or two beside it. An editor holds the whole of what it edits (the
        // server's rules, which a save sends back), within its own bounds.
        const auto* plainView = qobject_cast<QPlainTextEdit*>(widget);
        const auto* richView = qobject_cast<QTextEdit*>(widget);
        const QTextDocument* document = plainView != nullptr && plainView->isReadOnly()
                                            ? plainView->document()
                                        : richView != nullptr && richView->isReadOnly() ? richView->document()
                                                                                        : nullptr;
        for (QTextBlock block = document != nullptr ? document->begin() : QTextBlock(); block.isValid();
             block = block.next()) {
            if (block.text().size() > mostDrawnParagraph && block.text().contains(marker)) {
                fault(
                    *widget,
                    QStringLiteral("paragraph of outside text %1 characters long").arg(block.text().size()));
            }
        }
        auto* view = qobject_cast<QAbstractItemView*>(widget);
        if (view == nullptr || view->model() == nullptr || qobject_cast<QHeaderView*>(view) != nullptr) {
            continue;
        }
        auto* table = qobject_cast<QTableView*>(view);
        const int highest = mostOutsideLines * view->fontMetrics().lineSpacing();
        std::vector<QModelIndex> pending{view->rootIndex()};
        while (!pending.empty()) {
            const QModelIndex parent = pending.back();
            pending.pop_back();
            for (int row = 0; row < view->model()->rowCount(parent); ++row) {
                // A table's columns have the widths it gives them: its rows, as tall as their cells make
                // them, at those widths.
                if (table != nullptr && table->rowHeight(row) > highest) {
                    fault(*view, QStringLiteral("row %1 px tall").arg(table->rowHeight(row)));
                }
                const QSize rowHint = view->sizeHintForIndex(view->model()->index(row, 0, parent));
                if (table == nullptr && (rowHint.height() > highest || beyondScreen(rowHint))) {
                    fault(*view, QStringLiteral("row grows to ") + sized(rowHint));
                }
                pending.push_back(view->model()->index(row, 0, parent));
            }
        }
    }
    return faults;
}

// The direction a paragraph reads in by UAX #9 (P2–P3): that of its first strong letter outside
// isolates, the interface's where it has none. A line of the app's words, its outside pieces isolated,
// reads in the interface's; a line of what a member wrote standing on its own, in its own.
inline Qt::LayoutDirection paragraphDirection(const QString& paragraph) {
    int depth = 0;
    for (const char32_t c : paragraph.toUcs4()) {
        if (c == 0x2066 || c == 0x2067 || c == 0x2068) {
            ++depth;
        } else if (c == 0x2069) {
            depth = std::max(depth - 1, 0);
        } else if (depth == 0 && QChar::direction(c) == QChar::DirL) {
            return Qt::LeftToRight;
        } else if (depth == 0 &&
                   (QChar::direction(c) == QChar::DirR || QChar::direction(c) == QChar::DirAL)) {
            return Qt::RightToLeft;
        }
    }
    return QGuiApplication::layoutDirection();
}

// Every shown chat log's rows, as the log draws them.
inline void forEachShownRow(const std::function<void(const QWidget&, const QTextDocument&)>& each) {
    for (QWidget* widget : QApplication::allWidgets()) {
        auto* log = qobject_cast<ChatLog*>(widget);
        if (log == nullptr || !log->isVisible()) {
            continue;
        }
        for (int row = 0; row < log->model().rowCount(); ++row) {
            const ChatLogRow drawn = log->rowFor(row);
            drawn.document->setTextWidth(std::max(log->viewport()->width(), 200));
            drawn.document->documentLayout()->documentSize();
            each(*log, *drawn.document);
        }
    }
}

// Every place on screen that shows the value (its `marker`) with a mark in it: a value of ordinary
// writing holds nothing a place shows otherwise, so each shows the characters as they were sent.
inline std::vector<std::string> marksAddedOnScreen(const QString& marker) {
    std::vector<std::string> faults;
    const auto check = [&](const QObject& where, const QString& shown) {
        if (shown.contains(marker) && std::any_of(shown.begin(), shown.end(), shownMark)) {
            faults.push_back(
                (describe(where) + QStringLiteral(": a mark where writing was sent: ") + shown.left(60))
                    .toStdString());
        }
    };
    for (QWidget* widget : QApplication::allWidgets()) {
        if (!widget->isVisible()) {
            continue;
        }
        if (widget->isWindow()) {
            check(*widget, widget->windowTitle());
        }
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            check(*label, label->text());
        }
        if (auto* view = qobject_cast<QTextEdit*>(widget)) {
            check(*view, view->document()->toPlainText());
        }
        if (auto* view = qobject_cast<QAbstractItemView*>(widget);
            view != nullptr && view->model() != nullptr && qobject_cast<QHeaderView*>(view) == nullptr) {
            const QAbstractItemModel& model = *view->model();
            for (int row = 0; row < model.rowCount(view->rootIndex()); ++row) {
                const QModelIndex index = model.index(row, 0, view->rootIndex());
                const auto* drawn =
                    qobject_cast<const QStyledItemDelegate*>(view->itemDelegateForIndex(index));
                const QVariant data = model.data(index);
                check(*view, drawn != nullptr ? drawn->displayText(data, view->locale()) : data.toString());
            }
        }
    }
    forEachShownRow([&](const QWidget& log, const QTextDocument& row) { check(log, row.toPlainText()); });
    return faults;
}

// Where the laid-out characters [from, to) of a paragraph stand across it, as its carets show them.
inline std::pair<qreal, qreal> extentOf(const QTextLayout& layout, int from, int to) {
    qreal least = std::numeric_limits<qreal>::max();
    qreal most = std::numeric_limits<qreal>::lowest();
    const QTextLine line = layout.lineForTextPosition(from);
    for (int at = from; at <= to && line.isValid() && at <= line.textStart() + line.textLength(); ++at) {
        const qreal x = line.cursorToX(at);
        least = std::min(least, x);
        most = std::max(most, x);
    }
    return {least, most};
}

// The paragraphs of a document, as laid out, that read in another direction than their words give
// (paragraphDirection), and the rows whose sender's ": " leaves the side of the name it follows: a row
// that begins with a right-to-left name reads in the interface's direction, name first.
inline void checkLaidOutRows(const QWidget& where, const QTextDocument& document,
                             std::vector<std::string>& faults) {
    const bool leftToRight = QGuiApplication::layoutDirection() != Qt::RightToLeft;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QTextLayout* layout = block.layout();
        const QString text = block.text();
        if (layout == nullptr || layout->lineCount() == 0 || text.isEmpty()) {
            continue;
        }
        if (layout->textOption().textDirection() != paragraphDirection(text)) {
            faults.push_back((describe(where) +
                              QStringLiteral(": a paragraph laid out in the other direction: ") +
                              text.left(60))
                                 .toStdString());
        }
        // The sender's ": ", outside every isolate, after the name that begins the row.
        int depth = 0;
        for (int at = 0; at + 1 < text.size(); ++at) {
            const char16_t c = text.at(at).unicode();
            depth += (c == 0x2066 || c == 0x2067 || c == 0x2068) ? 1 : (c == 0x2069 && depth > 0 ? -1 : 0);
            if (depth != 0 || text.at(at) != u':' || text.at(at + 1) != u' ' || at < 2 ||
                text.at(0) != QChar(0x2068)) {
                continue;
            }
            const auto [nameLeast, nameMost] = extentOf(*layout, 1, at - 1);
            const qreal colon = layout->lineForTextPosition(at).cursorToX(at + 1);
            if (leftToRight ? colon < nameMost : colon > nameLeast) {
                faults.push_back((describe(where) +
                                  QStringLiteral(": the \": \" stands on the far side of the name: ") +
                                  text.left(60))
                                     .toStdString());
            }
            break;
        }
    }
}

// Every shown window whose title, as the window manager draws it, doesn't begin with the interface's
// direction mark; every laid-out row and text view paragraph in the wrong direction; and every shown
// label of the app's words around a right-to-left value in which, as drawn, a word of the app's leaves
// its side of the value.
inline std::vector<std::string> turnedOnScreen(const std::string& value) {
    std::vector<std::string> faults;
    const bool leftToRight = QGuiApplication::layoutDirection() != Qt::RightToLeft;
    const QString sent = QString::fromStdString(value);
    static const QRegularExpression space(QStringLiteral("\\s+"));
    const auto rightToLeft = [](const QString& text) {
        return std::any_of(text.begin(), text.end(), [](QChar c) {
            return c.direction() == QChar::DirR || c.direction() == QChar::DirAL;
        });
    };
    for (QWidget* widget : QApplication::allWidgets()) {
        if (!widget->isVisible()) {
            continue;
        }
        if (widget->isWindow() && widget->windowHandle() != nullptr &&
            !widget->windowHandle()->title().isEmpty() &&
            widget->windowHandle()->title().front() != QChar(leftToRight ? 0x200E : 0x200F)) {
            faults.push_back(
                (describe(*widget) + QStringLiteral(": title left to the window manager's guess"))
                    .toStdString());
        }
        if (auto* view = qobject_cast<QTextEdit*>(widget)) {
            checkLaidOutRows(*view, *view->document(), faults);
        }
        auto* label = qobject_cast<QLabel*>(widget);
        if (label == nullptr || PlainByDefault::drawsMarkup(*label) || !rightToLeft(sent)) {
            continue;
        }
        const QString given = PlainByDefault::sentText(*label).text;
        const qsizetype first = given.indexOf(sent);
        if (first < 0) {
            continue;
        }
        DrawnText drawn(label->size());
        label->render(&drawn);
        QRectF value;
        for (const DrawnText::Run& run : drawn.runs()) {
            if (rightToLeft(run.text)) {
                value = value.isNull() ? run.place : value.united(run.place);
            }
        }
        if (value.isNull()) {
            continue;
        }
        // On the value's line, each word of the app's stands on its own side of it.
        const auto side = [&](const QString& words, bool before) {
            for (const QString& word : words.split(space, Qt::SkipEmptyParts)) {
                if (word.size() < 3 || !std::all_of(word.begin(), word.end(), [](QChar c) {
                        return c.isLetter() && c.direction() == QChar::DirL;
                    })) {
                    continue;
                }
                bool found = false;
                bool kept = false;
                for (const DrawnText::Run& run : drawn.runs()) {
                    if (!run.text.contains(word) || rightToLeft(run.text) ||
                        run.place.bottom() <= value.top() || run.place.top() >= value.bottom()) {
                        continue;
                    }
                    found = true;
                    const bool leftOf = run.place.right() <= value.left() + 1;
                    const bool rightOf = run.place.left() >= value.right() - 1;
                    kept = kept || (before == leftToRight ? leftOf : rightOf);
                }
                if (found && !kept) {
                    faults.push_back((describe(*label) + QStringLiteral(": the app's word \"") + word +
                                      QStringLiteral("\" moved to the other side of the outside text"))
                                         .toStdString());
                }
            }
        };
        side(given.left(first), true);
        side(withoutValue(given.mid(given.lastIndexOf(sent)), sent), false);
    }
    forEachShownRow(
        [&](const QWidget& log, const QTextDocument& row) { checkLaidOutRows(log, row, faults); });
    return faults;
}

// What every open widget shows, checked the way Qt decides whether text is markup.
inline std::vector<std::string> faultsOnScreen(Hovers hovers = Hovers::everySpot) {
    return ScreenFaults(hovers).sweep();
}

} // namespace velmorin::testing
