#include "app/widgets/text/plain_text.hpp"

#include "app/widgets/text/outside_text.hpp"
#include "app/widgets/text/plain_by_default.hpp"
#include "app/widgets/text/std_text.hpp"
#include "app/widgets/text/wrapping_label.hpp"

#include <QApplication>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QRegularExpression>
#include <QScreen>
#include <QStyle>
#include <QTextBoundaryFinder>
#include <QTextDocument>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace velmorin::PlainText {

namespace {

void makePlain(QLabel& label) {
    label.setTextFormat(Qt::PlainText);
    label.setOpenExternalLinks(false);
    label.setTextInteractionFlags(label.textInteractionFlags() &
                                  ~(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard));
}

// Qt widens an alert to hold its text's longest word, up to nearly the screen's width, before it lets a
// word break, and cuts a long word in its informative text. An alert whose text has a long word shows
// it instead in a label that wraps it anywhere and copies exactly what it shows; Qt's own label keeps
// the text, hidden, as the alert's. Each wrapping label is named after the label it stands for.
QString wrappingName(const QString& qtLabel) {
    return qtLabel + QStringLiteral("_wrapping");
}

// A paragraph's length of the widest characters takes more lines in a larger face (a skin's) than the
// alert should grow to: past these its text ends in an ellipsis, and a copy still gives it whole.
constexpr int mostAlertLines = 12;

// The width Qt lets an alert take before it widens past its usual size.
int usualAlertWidth(const QMessageBox& box) {
    const QScreen* screen = box.screen();
    const int screenWidth = screen != nullptr ? screen->availableGeometry().width() : 1024;
    return std::min(screenWidth / 2, 500);
}

int widestWord(const QString& text, const QFontMetrics& metrics) {
    static const QRegularExpression space(QStringLiteral("\\s+"));
    int widest = 0;
    for (const QString& word : text.split(space, Qt::SkipEmptyParts)) {
        widest = std::max(widest, metrics.horizontalAdvance(word));
    }
    return widest;
}

// Puts the wrapping label where Qt's own label sits; Qt makes the alert's layout anew now and then.
QGridLayout* placeWrappedText(QMessageBox& box, const QString& qtLabel, WrappingLabel& wrapped) {
    auto* label = box.findChild<QLabel*>(qtLabel);
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (label == nullptr || grid == nullptr || grid->indexOf(label) < 0) {
        return nullptr;
    }
    if (grid->indexOf(&wrapped) < 0) {
        int row = 0;
        int column = 0;
        int rows = 0;
        int columns = 0;
        grid->getItemPosition(grid->indexOf(label), &row, &column, &rows, &columns);
        grid->addWidget(&wrapped, row, column, rows, columns);
    }
    return grid;
}

// The text takes what the alert's usual width leaves beside the icon and margins, or less when it is short.
void fitWrappedText(QMessageBox& box, const QString& qtLabel, WrappingLabel& wrapped) {
    QGridLayout* grid = placeWrappedText(box, qtLabel, wrapped);
    if (grid == nullptr) {
        return;
    }
    wrapped.setMinimumWidth(0);
    grid->invalidate();
    const int least = wrapped.minimumSizeHint().width();
    const int beside = grid->totalMinimumSize().width() - least;
    const QMargins margins = wrapped.contentsMargins();
    const int natural = wrapped.fontMetrics().horizontalAdvance(OutsideText::paragraph(wrapped.text())) +
                        margins.left() + margins.right();
    wrapped.setMinimumWidth(std::max(least, std::min(natural, usualAlertWidth(box) - beside)));
}

// Places and fits the wrapping label before the alert takes its size as it is shown.
class AlertTextPlacer : public QObject {
public:
    AlertTextPlacer(QMessageBox& box, QString qtLabel, WrappingLabel& wrapped)
        : QObject(&wrapped), box_(box), qtLabel_(std::move(qtLabel)), wrapped_(wrapped) {
        box.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &box_ && event->type() == QEvent::Show) {
            fitWrappedText(box_, qtLabel_, wrapped_);
        } else if (watched == &box_ && event->type() == QEvent::LayoutRequest) {
            placeWrappedText(box_, qtLabel_, wrapped_);
        }
        return false;
    }

private:
    QMessageBox& box_;
    QString qtLabel_;
    WrappingLabel& wrapped_;
};

// What an alert shows: outside text in a shape, or a sentence of the app's words around outside pieces.
struct AlertText {
    QString sent;
    OutsideText::Shape shape = OutsideText::Shape::paragraph;
    std::optional<Sentence> sentence;

    static AlertText of(const Sentence& sentence) {
        return {qs(sentence.sent()), OutsideText::Shape::line, sentence};
    }
    // Its words, for measuring the widest: a sentence's names as they are cut.
    QString measured() const { return sentence ? OutsideText::shownSentence(*sentence) : sent; }
};

// An alert's text, shown as outside text and cut to a paragraph's length before it is laid out: a
// 10,000-character name in it takes a few lines, not the screen. A sentence's outside pieces are each
// cut on their own, so that its words show. A copy still gives it whole.
void putAlertText(QLabel& label, const AlertText& text) {
    if (text.sentence) {
        PlainByDefault::setMixedText(label, *text.sentence);
    } else {
        PlainByDefault::setCutText(label, text.sent, text.shape, OutsideText::paragraphBounds);
    }
}

void wrapLongWords(QMessageBox& box, QLabel& label, const AlertText& text) {
    const QString name = wrappingName(label.objectName());
    auto* wrapped = box.findChild<WrappingLabel*>(name, Qt::FindDirectChildrenOnly);
    // A word of half the usual width may already leave too little room beside the icon and margins.
    if (widestWord(text.measured(), label.fontMetrics()) <= usualAlertWidth(box) / 2) {
        delete wrapped;
        label.show();
        return;
    }
    if (wrapped == nullptr) {
        wrapped = new WrappingLabel(QString(), &box);
        wrapped->setObjectName(name);
        new AlertTextPlacer(box, label.objectName(), *wrapped);
    }
    makePlain(*wrapped);
    wrapped->setWordWrap(true);
    wrapped->setMostLines(mostAlertLines);
    wrapped->setFont(label.font());
    wrapped->setAlignment(label.alignment());
    wrapped->setContentsMargins(label.contentsMargins());
    wrapped->setTextInteractionFlags(label.textInteractionFlags() | Qt::TextSelectableByMouse);
    putAlertText(*wrapped, text);
    // Hidden, it would still ask for the width of the word it can't wrap.
    label.clear();
    label.hide();
    // Made while the alert is up (in a new face), it shows now, to be measured with the rest.
    wrapped->show();
    fitWrappedText(box, label.objectName(), *wrapped);
}

// What the alert was given to show, kept to lay its words out again in another face.
class AlertWords : public QObject {
public:
    explicit AlertWords(QMessageBox& box) : QObject(&box) { setObjectName(QStringLiteral("alertWords")); }

    static AlertWords& of(QMessageBox& box) {
        auto* words = box.findChild<AlertWords*>(QStringLiteral("alertWords"), Qt::FindDirectChildrenOnly);
        return words != nullptr ? *words : *new AlertWords(box);
    }

    std::map<QString, AlertText> byLabel;
};

void keep(QMessageBox& box, const QLabel& label, const AlertText& text) {
    AlertWords::of(box).byLabel[label.objectName()] = text;
}

// The text a label of the alert was given, from the wrapping label when it stands in for Qt's.
QString sentIn(const QMessageBox& box, const QString& qtLabel) {
    const auto* wrapped =
        box.findChild<const WrappingLabel*>(wrappingName(qtLabel), Qt::FindDirectChildrenOnly);
    const auto* label = box.findChild<const QLabel*>(qtLabel);
    const QLabel* shown = wrapped != nullptr ? wrapped : label;
    return shown != nullptr ? PlainByDefault::sentText(*shown).text : QString();
}

} // namespace

QString sentText(const QMessageBox& box) {
    return sentIn(box, QStringLiteral("qt_msgbox_label"));
}
QString sentInformativeText(const QMessageBox& box) {
    return sentIn(box, QStringLiteral("qt_msgbox_informativelabel"));
}

namespace {

// A window of a text's start or end that grows until it holds `count` whole characters (or is the whole
// text): a boundary finder reads all of the text it is given before its first step, so a 10,000-character
// name would cost its length at every title, menu item and label drawn from it.
struct Window {
    QString text;
    // Where it starts in the whole text: 0 for a start, past 0 for an end.
    qsizetype from = 0;
    bool whole = true;
};

Window startOf(const QString& text, qsizetype units) {
    if (units >= text.size()) {
        return {text, 0, true};
    }
    // Never half a surrogate pair at the window's edge: a lone half would end a character that goes on.
    const qsizetype kept = text.at(units - 1).isHighSurrogate() ? units - 1 : units;
    return {text.left(kept), 0, false};
}

Window endOf(const QString& text, qsizetype units) {
    if (units >= text.size()) {
        return {text, 0, true};
    }
    const qsizetype from =
        text.at(text.size() - units).isLowSurrogate() ? text.size() - units + 1 : text.size() - units;
    return {text.mid(from), from, false};
}

// Where the first `count` characters end, fewer when the text has fewer. Boundaries before the window's
// end are the whole text's; its end itself may cut a character.
std::vector<qsizetype> leadingEnds(const QString& text, int count) {
    for (qsizetype units = 4 * static_cast<qsizetype>(count);; units *= 2) {
        const Window window = startOf(text, units);
        QTextBoundaryFinder forward(QTextBoundaryFinder::Grapheme, window.text);
        std::vector<qsizetype> ends;
        for (qsizetype at = forward.toNextBoundary(); at >= 0 && std::ssize(ends) < count;
             at = forward.toNextBoundary()) {
            if (!window.whole && at >= window.text.size()) {
                break;
            }
            ends.push_back(at);
        }
        if (window.whole || std::ssize(ends) == count) {
            return ends;
        }
    }
}

// Where the last `count` characters begin. A boundary near the window's start may be judged without the
// characters before it (a joined emoji cut in the middle), so one character more than asked is found.
qsizetype trailingStart(const QString& text, int count) {
    for (qsizetype units = 4 * static_cast<qsizetype>(count + 1);; units *= 2) {
        const Window window = endOf(text, units);
        QTextBoundaryFinder backward(QTextBoundaryFinder::Grapheme, window.text);
        backward.toEnd();
        const int needed = window.whole ? count : count + 1;
        qsizetype start = window.text.size();
        int found = 0;
        while (found < needed) {
            const qsizetype at = backward.toPreviousBoundary();
            if (at < 0 || (at == 0 && !window.whole)) {
                break;
            }
            if (++found <= count) {
                start = at;
            }
        }
        if (window.whole || found == needed) {
            return window.from + start;
        }
    }
}

} // namespace

QString line(const QString& text, int most) {
    // Most texts are short: a text no longer in UTF-16 units than the bound is no longer in characters.
    // The isolation OutsideText may add is two characters more, kept inside the bound, so that a line
    // shown here is its own line when it passes through again (as a title does).
    const int kept = most - 2;
    if (text.size() <= kept) {
        return OutsideText::line(text);
    }
    const int tail = kept / 4;
    const int head = kept - 1 - tail;
    // Counts only as far as it must, so that a 100,000-character name costs no more than a short one.
    const std::vector<qsizetype> ends = leadingEnds(text, most + 1);
    const int counted = static_cast<int>(ends.size());
    if (counted <= kept || (counted <= most && OutsideText::line(text) == text)) {
        return OutsideText::line(text);
    }
    const qsizetype headEnd = ends[static_cast<std::size_t>(head - 1)];
    return OutsideText::line(text.left(headEnd) + QChar(0x2026) + text.mid(trailingStart(text, tail)));
}

QString title(const QString& text) {
    QString shown = line(text, mostTitleCharacters);
    shown.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
    return shown;
}

namespace {

// The sentence within `most` characters, each outside piece cut on its own from its middle.
QString shownWithin(const Sentence& sentence, int most) {
    // The isolation a shown line may be given as it passes through again takes two characters of it.
    int left = most - 2;
    const std::vector<OutsideText::Piece> runs = OutsideText::pieces(sentence);
    std::vector<std::size_t> outside;
    for (std::size_t at = 0; at < runs.size(); ++at) {
        if (runs[at].outside) {
            outside.push_back(at);
        } else {
            left -= static_cast<int>(runs[at].text.size());
        }
    }
    // The shortest pieces first, so that what they don't need goes to the longer ones.
    std::stable_sort(outside.begin(), outside.end(), [&runs](std::size_t a, std::size_t b) {
        return runs[a].text.size() < runs[b].text.size();
    });
    std::vector<QString> shown(runs.size());
    auto remaining = static_cast<int>(outside.size());
    for (const std::size_t at : outside) {
        // A piece keeps a few characters on each side of its ellipsis, however long the words.
        constexpr int fewest = 8;
        const int share = std::max(fewest, left / remaining--);
        shown[at] = line(runs[at].text, share);
        left -= std::min<int>(share, static_cast<int>(shown[at].size()));
    }
    QString joined;
    for (std::size_t at = 0; at < runs.size(); ++at) {
        joined += runs[at].outside ? shown[at] : runs[at].text;
    }
    return joined;
}

} // namespace

QString title(const Sentence& sentence) {
    return shownWithin(sentence, mostTitleCharacters)
        .replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
}

namespace {

// A count of characters bounds a menu item only as wide as its characters are: a name of the widest
// ones would still reach past the screen. The text is cut shorter until it is no wider than twice the
// bound's worth of average characters in the menus' font (a bound's worth of "w"s fits), each try
// measuring a text no longer than the bound.
QString commandWithin(const std::function<QString(int most)>& cut) {
    const QFontMetrics metrics(QApplication::font("QMenu"));
    const int widest = 2 * metrics.averageCharWidth() * mostCommandCharacters;
    QString shown = cut(mostCommandCharacters);
    for (int most = mostCommandCharacters; metrics.horizontalAdvance(shown) > widest && most > 12;) {
        most = most * 3 / 4;
        shown = cut(most);
    }
    return shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace

QString command(const QString& text) {
    return commandWithin([&text](int most) { return line(text, most); });
}

QString command(const Sentence& sentence) {
    return commandWithin([&sentence](int most) { return shownWithin(sentence, most); });
}

namespace {

// Qt's alert sizes itself anew from nothing on each new text once it is shown, laying its text out
// several times over; an alert whose text changes on screen (the next warning) keeps its width instead,
// wraps the new text there and takes the height that needs, in one layout.
void setShownText(QMessageBox& box, QLabel& label, const AlertText& text) {
    if (PlainByDefault::sentText(label).text == text.sent) {
        return;
    }
    keep(box, label, text);
    // Wrapped, and no wider at least than its widest word (Qt's own sizing leaves it as wide as it wants).
    QSizePolicy wraps(QSizePolicy::Preferred, QSizePolicy::Preferred);
    wraps.setHeightForWidth(true);
    label.setSizePolicy(wraps);
    label.setWordWrap(true);
    putAlertText(label, text);
    wrapLongWords(box, label, text);
    QLayout* layout = box.layout();
    const QScreen* screen = box.screen();
    const int frame = box.frameGeometry().width() - box.width();
    const int screenWidth = (screen != nullptr ? screen->availableGeometry().width() : 1024) - frame;
    const int width = std::min(std::max(box.width(), layout->totalMinimumSize().width()), screenWidth);
    const int height = layout->hasHeightForWidth() ? layout->totalHeightForWidth(width)
                                                   : layout->totalMinimumSize().height();
    box.setFixedSize(width, height);
    layout->activate();
    QCoreApplication::removePostedEvents(&box, QEvent::LayoutRequest);
}

// The alert wears its look (a skin's face) as it is first polished, which measuring its words would
// bring about halfway through: polished first, its words are measured in the face it shows them in.
void setAlertText(QMessageBox& box, const AlertText& text) {
    box.ensurePolished();
    auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    if (label != nullptr && box.isVisible() && box.layout() != nullptr && box.textFormat() == Qt::PlainText) {
        setShownText(box, *label, text);
        return;
    }
    box.setTextFormat(Qt::PlainText);
    box.setText(text.sent);
    if (label != nullptr) {
        makePlain(*label);
        putAlertText(*label, text);
        wrapLongWords(box, *label, text);
        keep(box, *label, text);
    }
}

void setAlertInformativeText(QMessageBox& box, const AlertText& text) {
    box.ensurePolished();
    box.setInformativeText(text.sent);
    // The alert makes its informative label on first use, in automatic format and with links open.
    if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"))) {
        makePlain(*label);
        putAlertText(*label, text);
        wrapLongWords(box, *label, text);
        keep(box, *label, text);
    }
}

} // namespace

void layOutAgain(QMessageBox& box) {
    if (const auto* words =
            box.findChild<AlertWords*>(QStringLiteral("alertWords"), Qt::FindDirectChildrenOnly)) {
        for (const auto& [name, text] : words->byLabel) {
            if (auto* label = box.findChild<QLabel*>(name)) {
                putAlertText(*label, text);
                wrapLongWords(box, *label, text);
            }
        }
    }
    // Qt sizes an alert from its words only as it is shown or given a text: given its own again (Qt's
    // label keeps what it draws, or nothing beside a wrapping label), it is sized anew, as it would come
    // up in this face. A hidden one is sized as it shows.
    if (box.isVisible()) {
        box.setText(box.text());
    }
}

void setText(QMessageBox& box, const QString& text, OutsideText::Shape shape) {
    setAlertText(box, {text, shape, std::nullopt});
}
void setText(QMessageBox& box, const Sentence& sentence) {
    setAlertText(box, AlertText::of(sentence));
}

void setInformativeText(QMessageBox& box, const QString& text) {
    setAlertInformativeText(box, {text, OutsideText::Shape::paragraph, std::nullopt});
}
void setInformativeText(QMessageBox& box, const Sentence& sentence) {
    setAlertInformativeText(box, AlertText::of(sentence));
}

} // namespace velmorin::PlainText
