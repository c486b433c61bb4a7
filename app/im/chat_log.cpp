/*
 * Shows a chat's lines as rows of a scrolling view, measuring rows as they are needed and guessing
 * the heights of the rest. The model's signals keep the heights and their exact marks in step with
 * the lines; the offsets are summed from the heights when next asked for, and built rows are kept
 * by line id. layoutVisible joins these: it measures what is in view and sets the scroll bar until
 * the heights settle, and painting and hit tests read the result. One text editor is moved from
 * row to row for selecting and copying. A new last line makes a visible log glide to its end.
 */
#include "app/im/chat_log.hpp"
#include "app/widgets/colour/palette_rules.hpp"

#include "app/appearance/color_math.hpp"
#include "app/appearance/look.hpp"
#include "app/appearance/skin_dressing.hpp"
#include "app/appearance/theme.hpp"
#include "app/im/row_document_layout.hpp"
#include "app/widgets/desktop/link_warning.hpp"
#include "app/widgets/sizes/text_styles.hpp"
#include "app/widgets/text/exact_text_edit.hpp"
#include "app/widgets/text/outside_text.hpp"
#include "app/widgets/text/outside_text_items.hpp"
#include "app/widgets/text/plain_by_default.hpp"
#include "app/widgets/text/std_text.hpp"
#include "clientkit/platform/user_defaults.hpp"
#include "clientkit/text/formatting_settings.hpp"
#include "clientkit/text/styled_text.hpp"
#include "protocol/records/text_limits.hpp"

#include <QAbstractTextDocumentLayout>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>
#include <QTimer>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace velmorin {
namespace {

constexpr int padding = 8;
constexpr int rowSpacing = 3;
constexpr int timeSpacing = 6;
// Four pixels above the rule, one for the rule itself and four below. paintEvent finds the rule by
// counting back from the row's bottom, so the divider must stay the last part of a row.
constexpr int dividerHeight = 4 + 1 + 4;
constexpr int buttonHeight = 20;
constexpr int buttonGap = 1 + 2;
constexpr int boxPadding = 8;
constexpr int glideMilliseconds = 250;

QFont captionFont(int pixels) {
    QFont font = TextStyles::font(TextRole::caption);
    font.setPixelSize(pixels);
    return font;
}

QColor textColor(const std::string& background) {
    return QColor(qs(StyledText::foreground(background)));
}

QColor faded(QColor color, double alpha) {
    // The alpha is replaced, not multiplied: a colour that was half clear takes the new value as
    // it is.
    color.setAlphaF(static_cast<float>(alpha));
    return color;
}

// An app's button title, measured and drawn alike.
QFont buttonFont() {
    QFont font = captionFont(11);
    font.setWeight(QFont::DemiBold);
    return font;
}
// Counted on both sides: a title 60 wide makes a button 80 wide.
constexpr int buttonSidePadding = 10;

int headingHeight() {
    // paintEvent draws the heading in the same font at the same size, so a change here has to be
    // made there too.
    return QFontMetrics(captionFont(10)).height() + rowSpacing;
}

// The first line's ascent, so the time stands on the row's first baseline.
qreal firstAscent(const QTextDocument& document) {
    const QTextBlock block = document.firstBlock();
    // A block has no lines before the document is laid out, and lineAt needs one. The default
    // font's ascent stands in until then.
    if (block.layout() != nullptr && block.layout()->lineCount() > 0) {
        return block.layout()->lineAt(0).ascent();
    }
    return QFontMetricsF(document.defaultFont()).ascent();
}

} // namespace

// A row laid out at one width under one set of switches.
struct ChatLog::Measured {
    // Holds the document that is painted and that the editor copies. measured() moves it on into
    // the next Measured when no more than the width has changed.
    ChatLogRow row;
    // The width, the switches and the edges are what this layout was made for: measured() compares
    // them and lays the row out anew when one differs.
    int width = 0;
    ChatLogSwitches switches;
    ChatLogRow::Edges edges;
    // The row's symbols are drawn for the screen's pixels.
    double devicePixelRatio = 1;
    // Heading, box, button and divider are counted in, but not the spacing to the next row, which
    // layoutOffsets adds.
    int height = 0;
    // Relative to the row's top left corner.
    QRect document;
    // Stays a null rectangle for a row without an action.
    QRect button;
    // The button's title as drawn: within the log's width, so a long one is cut rather than measured
    // and shaped whole at every layout.
    QString buttonLabel;
    // A point on the baseline, as drawText takes it, not the text's top corner.
    QPoint time;
};

// The row under the pointer as a read-only text view: select, copy, click links.
class ChatLog::RowEditor : public ExactTextEdit {
public:
    // A child of the viewport, so its position is in the same coordinates as rowRect's.
    explicit RowEditor(ChatLog& log) : ExactTextEdit(log.viewport()), log_(log) {
        setObjectName(QStringLiteral("chatLogRowEditor"));
        setReadOnly(true);
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard |
                                Qt::LinksAccessibleByMouse);
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        viewport()->setAutoFillBackground(false);
        setAutoFillBackground(false);
        // A ground given by a rule, not a style sheet: a style sheet would freeze the palette the row's ink
        // comes from.
        PaletteRules::role(*this, QPalette::Base, [](const QPalette&) { return QColor(Qt::transparent); });
        viewport()->setMouseTracking(true);
        hide();
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        // The link and the selection are read before the base class handles the release, which may
        // clear the selection. A drag that ends on a link therefore selects text and doesn't open
        // the link.
        const QString link = anchorAt(event->position().toPoint());
        const bool selected = textCursor().hasSelection();
        QTextEdit::mouseReleaseEvent(event);
        if (event->button() == Qt::LeftButton && !selected && !link.isEmpty()) {
            log_.activateLink(link);
        }
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        QTextEdit::mouseMoveEvent(event);
        viewport()->setCursor(anchorAt(event->position().toPoint()).isEmpty() ? Qt::IBeamCursor
                                                                              : Qt::PointingHandCursor);
        // While the left button is held the editor keeps its row, so a drag past the row's edge
        // goes on selecting in it.
        if (!(event->buttons() & Qt::LeftButton)) {
            // Moving on to another row hands the editor over.
            const QPoint inLog = mapTo(log_.viewport(), event->position().toPoint());
            // rowAt counts from the top of the content, not of the view. With the editor at 120 in
            // the viewport, the pointer 15 below its top and the log scrolled by 400, the place
            // asked for is 535.
            log_.placeEditor(log_.rowAt(inLog.y() + log_.verticalScrollBar()->value()));
        }
    }

private:
    ChatLog& log_;
};

ChatLog::ChatLog(UserDefaults& defaults, LinkWarning& links, QWidget* parent)
    : QAbstractScrollArea(parent), defaults_(defaults), links_(links) {
    setObjectName(QStringLiteral("chatLog"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Without tracking, moves would arrive only while a button is held, and the editor could not
    // follow the pointer.
    viewport()->setMouseTracking(true);
    // The skin's panel surface, and its text shadow under the lines, are drawn beneath the log.
    SkinDressing::surfaceBehind(*viewport(), *viewport(), SkinSurfaceKind::panel, SurfaceInk::off);
    verticalScrollBar()->setSingleStep(20);
    switches_ = switches();
    editor_ = new RowEditor(*this);

    connect(&model_, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) { rowsInserted(first, last); });
    connect(&model_, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& from, const QModelIndex& to) { rowsChanged(from.row(), to.row()); });
    connect(&model_, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex&, int first, int last) { rowsRemoving(first, last); });
    connect(&model_, &QAbstractItemModel::modelReset, this, [this] { reset(); });
    connect(&defaults_, &UserDefaults::changed, this, [this](const QString& key) {
        const std::string changed = key.toStdString();
        if (changed == ChatLogSwitches::showTimestampsKey || changed == ChatLogSwitches::emoticonsKey ||
            changed == FormattingSettings::Keys::showOthers) {
            // The switches are read anew before the rows are forgotten, because a visible log
            // builds its rows again within forgetRows.
            switches_ = switches();
            forgetRows();
        }
    });
    connect(&LookSource::shared(), &LookSource::changed, this, [this] { forgetRows(); });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        // Only a scroll that is neither the layout's nor a glide's decides whether the log stays
        // at its end. With a maximum of 900, a value of 900 pins it and 899 lets go.
        if (!adjusting_ && !isGliding()) {
            pinnedToBottom_ = value >= verticalScrollBar()->maximum();
        }
    });
}

ChatLog::~ChatLog() = default;

void ChatLog::setLines(const std::vector<ChatLine>& lines) {
    // The model's signals are connected directly, so the heights and kept rows are already in step
    // with the lines when follow runs. The three calls below rely on the same order.
    model_.setLines(lines);
    follow();
}

void ChatLog::linesAppended(const std::vector<ChatLine>& lines, int first, int last) {
    model_.linesAppended(lines, first, last);
    follow();
}

void ChatLog::linesChanged(const std::vector<ChatLine>& lines, int first, int last) {
    model_.linesChanged(lines, first, last);
    follow();
}

void ChatLog::linesInserted(const std::vector<ChatLine>& lines, int first, int last) {
    model_.linesInserted(lines, first, last);
    follow();
}

void ChatLog::follow() {
    const std::vector<ChatLine>& lines = model_.lines();
    const std::optional<QUuid> last = lines.empty() ? std::nullopt : std::optional<QUuid>(lines.back().id);
    // The last line's id is compared, not the count, so lines inserted further up or changed in
    // place start no glide. An emptied log has no last id and starts none either.
    const bool newLast = last && last != lastId_;
    lastId_ = last;
    // A hidden log just remembers the id: showEvent goes straight to the end when it appears.
    if (newLast && isVisible()) {
        // The glide starts on the event loop's next turn, and one request stands for the whole
        // burst: five lines appended one after another in this turn ask for a single glide.
        if (!glideAsked_) {
            glideAsked_ = true;
            QTimer::singleShot(0, this, [this] {
                glideAsked_ = false;
                // The log may have been hidden between the request and this turn.
                if (isVisible()) {
                    glideToBottom();
                }
            });
        }
    } else {
        if (isVisible()) {
            layoutVisible();
        }
        viewport()->update();
    }
}

void ChatLog::setMe(const std::string& me) {
    // The same name again costs nothing; a new one changes how lines are built, so every kept row
    // goes.
    if (me != me_) {
        me_ = me;
        forgetRows();
    }
}

void ChatLog::setOpenAction(OpenAction action) {
    openAction_ = std::move(action);
    // Whether an action is set is part of the context the rows are built with, so rows built
    // before are out of date.
    forgetRows();
}

void ChatLog::setOwnLook(OwnLook look) {
    ownLook_ = std::move(look);
    // The switches must be current before forgetRows, which may build rows at once.
    switches_ = switches();
    forgetRows();
}

ChatLogSwitches ChatLog::switches() const {
    // An own look takes the place of the stored settings altogether, so a change of those leaves
    // its switches as they are.
    if (ownLook_) {
        return ownLook_->switches;
    }
    // With nothing stored, times are off while emoticons and other people's styles are on.
    return {.showTimestamps = defaults_.flag(ChatLogSwitches::showTimestampsKey).value_or(false),
            .emoticons = defaults_.flag(ChatLogSwitches::emoticonsKey).value_or(true),
            .showStyles = defaults_.flag(FormattingSettings::Keys::showOthers).value_or(true)};
}

// Gathers what a row is built from besides its line and edges. Of these, measured() compares the
// switches and the pixel ratio, so a setter that changes another one must call forgetRows.
ChatLogContext ChatLog::context() const {
    const Theme theme = Theme::current();
    // The lines read on what lies under them: a skin's panel where one is painted, else the log's paper.
    const auto panel = skinGround(SkinSurfaceKind::panel);
    return {.me = me_,
            .switches = switches_,
            .background = panel ? panel->name().toStdString() : theme.logBackground(theme.look().isDark),
            .mine = theme.mine(),
            .theirs = theme.theirs(),
            .showsActions = static_cast<bool>(openAction_),
            .devicePixelRatio = devicePixelRatioF(),
            .datedTimes = ownLook_ && ownLook_->datedTimes,
            .plainText = ownLook_ && ownLook_->plainText,
            .byline = ownLook_ ? ownLook_->byline : nullptr};
}

ChatLogRow ChatLog::rowFor(int row) const {
    // Built afresh at each call, without reading or filling the kept rows.
    return ChatLogRow::build(model_.line(row), model_.edges(row), context());
}

void ChatLog::forgetRows() {
    rows_.clear();
    // The heights stay as guesses, so the scroll range doesn't jump; each is corrected when its
    // row is measured again.
    std::fill(exact_.begin(), exact_.end(), false);
    offsetsDirty_ = true;
    // Hides the editor unless it holds a selection.
    placeEditor(-1);
    // A log not shown yet builds its rows as it shows: a window that opens sets the member's name, its
    // palette and its font first, and each would build every row in view again.
    if (isVisible()) {
        layoutVisible();
    }
    viewport()->update();
}

void ChatLog::rowsInserted(int first, int last) {
    const int count = last - first + 1;
    heights_.insert(heights_.begin() + first, static_cast<std::size_t>(count), 0);
    exact_.insert(exact_.begin() + first, static_cast<std::size_t>(count), false);
    for (int row = first; row <= last; ++row) {
        // The lines are already in the model at this signal, so their text can be read. The zeros
        // put in above only make room.
        heights_[static_cast<std::size_t>(row)] = estimate(row);
    }
    // The editor's line has moved down with the rest: two rows inserted at 3 take an editor on row
    // 5 to row 7.
    if (editorRow_ >= first) {
        editorRow_ += count;
    }
    offsetsDirty_ = true;
}

void ChatLog::rowsChanged(int first, int last) {
    for (int row = first; row <= last; ++row) {
        // The old height is kept as the guess for the new text until the row is measured.
        rows_.remove(model_.line(row).id);
        exact_[static_cast<std::size_t>(row)] = false;
        if (row == editorRow_) {
            // The editor goes even with a selection, since its copy still holds the line's former
            // text.
            hideEditor();
        }
    }
    offsetsDirty_ = true;
}

void ChatLog::rowsRemoving(int first, int last) {
    // This runs before the model drops the lines, whose ids are still needed to find their kept
    // rows. The offsets must match the heights before either is cut.
    layoutOffsets();
    const auto from = static_cast<std::size_t>(first);
    const auto to = static_cast<std::size_t>(last) + 1;
    // The distance from the first removed row to the row after the last. With heights 20, 30 and
    // 40 the offsets are 8, 31 and 64, so removing the first two gives 64 - 8 = 56, their spacing
    // included. When the last row goes too there is no next offset, and the end is worked out
    // instead.
    const int removedHeight =
        (to < offsets_.size() ? offsets_[to] : offsets_.back() + heights_.back() + rowSpacing) -
        offsets_[from];
    for (int row = first; row <= last; ++row) {
        rows_.remove(model_.line(row).id);
    }
    heights_.erase(heights_.begin() + first, heights_.begin() + last + 1);
    exact_.erase(exact_.begin() + first, exact_.begin() + last + 1);
    if (editorRow_ > last) {
        editorRow_ -= last - first + 1;
    } else if (editorRow_ >= first) {
        hideEditor();
    }
    offsetsDirty_ = true;
    // A member reading above the end keeps the lines she reads where they were.
    if (!pinnedToBottom_ && !isGliding()) {
        // Read before updateRange, as the shorter range may already cut the value down.
        const int value = verticalScrollBar()->value();
        updateRange();
        // Keeps scrollContentsBy from laying out here, where the model still counts the lines that
        // heights_ has lost.
        adjusting_ = true;
        verticalScrollBar()->setValue(std::max(0, value - removedHeight));
        adjusting_ = false;
    }
}

void ChatLog::reset() {
    rows_.clear();
    const auto count = static_cast<std::size_t>(model_.rowCount());
    heights_.assign(count, 0);
    exact_.assign(count, false);
    // Row numbers from before a reset mean nothing now, so each row starts from a guess and the
    // editor is hidden, selection or not.
    for (int row = 0; row < model_.rowCount(); ++row) {
        heights_[static_cast<std::size_t>(row)] = estimate(row);
    }
    offsetsDirty_ = true;
    hideEditor();
}

int ChatLog::contentWidth() const {
    // A viewport 400 wide gives 384. One of 50 would give 34 and is held at 60, so the text keeps
    // some room before the log has its real size.
    return std::max(60, viewport()->width() - 2 * padding);
}

int ChatLog::estimate(int row) const {
    // About seven pixels a character at the log's size; the real height replaces it once the row is seen.
    // No row is drawn longer than the longest message.
    const auto characters =
        static_cast<int>(std::min<std::size_t>(model_.line(row).text.size(), TextLimits::message));
    const int perLine = std::max(1, contentWidth() / 7);
    // Seventeen pixels a line, and fifteen more for a stored or failed delivery. At a content
    // width of 350 a line takes 50 characters, so a text of 120 is guessed at 3 lines, 51 pixels,
    // or 66 when stored.
    return 17 * (1 + characters / perLine) +
           (model_.line(row).delivery.state() == ChatLine::Delivery::State::stored ||
                    model_.line(row).delivery.state() == ChatLine::Delivery::State::failed
                ? 15
                : 0);
}

// Returns the row laid out for the present width, from the kept rows where they still fit. It may
// also correct the row's height and so make the offsets stale: call layoutOffsets before reading
// an offset afterwards. The reference holds until the row is replaced, trimmed or forgotten.
const ChatLog::Measured& ChatLog::measured(int row) {
    const ChatLine& line = model_.line(row);
    const int width = contentWidth();
    const ChatLogRow::Edges edges = model_.edges(row);
    // An id not kept yet gets an empty entry here, filled below. Going by id, a row stays kept
    // when lines above it come or go.
    std::shared_ptr<Measured>& kept = rows_[line.id];
    if (!kept || kept->width != width || kept->switches != switches_ || kept->edges != edges) {
        auto made = std::make_shared<Measured>();
        // A new width lays the row's text out again; only a new look of the row builds it again. A
        // window that opens gives its log one width after another, and a long message's styled text
        // costs far more than its lines.
        if (kept && kept->switches == switches_ && kept->edges == edges &&
            kept->devicePixelRatio == devicePixelRatioF()) {
            // The old entry is left without its row, which does no harm because it is replaced at
            // the end of this block.
            made->row = std::move(kept->row);
        } else {
            made->row = ChatLogRow::build(line, edges, context());
            ++rowsBuilt_;
        }
        made->devicePixelRatio = devicePixelRatioF();
        made->width = width;
        made->switches = switches_;
        made->edges = edges;
        // From here y runs down the row and x is the room the time takes. At width 384, a boxed
        // row with a time 30 wide has x at 36 and its text at (44, 8), 332 wide. A text 34 high
        // brings y to 50, a button to 75 and a divider to 84.
        int y = made->row.heading ? headingHeight() : 0;
        int x = 0;
        if (!made->row.time.isEmpty()) {
            x = QFontMetrics(captionFont(10)).horizontalAdvance(made->row.time) + timeSpacing;
        }
        const int inset = made->row.boxed ? boxPadding : 0;
        QTextDocument& document = *made->row.document;
        document.setTextWidth(std::max(20, width - x - 2 * inset));
        const int documentHeight = static_cast<int>(std::ceil(document.size().height()));
        made->document =
            QRect(x + inset, y + inset, static_cast<int>(std::ceil(document.textWidth())), documentHeight);
        // The time stands on the first line's baseline, so this needs the document laid out at its
        // new width.
        made->time = QPoint(0, y + inset + static_cast<int>(std::round(firstAscent(document))));
        y += documentHeight + 2 * inset;
        if (made->row.action) {
            const QFontMetrics metrics(buttonFont());
            made->buttonLabel = OutsideTextItems::fittedSentence(
                made->row.actionTitle, metrics, std::max(1, width - x - 2 * buttonSidePadding));
            made->button =
                QRect(x, y + buttonGap, metrics.horizontalAdvance(made->buttonLabel) + 2 * buttonSidePadding,
                      buttonHeight);
            y += buttonGap + buttonHeight + 2;
        }
        if (made->row.divider) {
            y += dividerHeight;
        }
        made->height = y;
        kept = std::move(made);
    }
    const auto index = static_cast<std::size_t>(row);
    // The offsets are just marked stale, not summed, so measuring many rows in a run costs one sum
    // later.
    if (!exact_[index] || heights_[index] != kept->height) {
        heights_[index] = kept->height;
        exact_[index] = true;
        offsetsDirty_ = true;
    }
    return *kept;
}

void ChatLog::layoutOffsets() {
    if (!offsetsDirty_ && offsets_.size() == heights_.size()) {
        return;
    }
    offsets_.resize(heights_.size());
    // Offsets count from the top of the content. Heights 20, 30 and 40 give 8, 31 and 64: the
    // padding comes first, then three pixels between rows.
    int y = padding;
    for (std::size_t i = 0; i < heights_.size(); ++i) {
        offsets_[i] = y;
        y += heights_[i] + rowSpacing;
    }
    offsetsDirty_ = false;
}

void ChatLog::updateRange() {
    layoutOffsets();
    const int total = heights_.empty() ? 0 : offsets_.back() + heights_.back() + padding;
    // The former value is put back rather than false, because layoutVisible calls this while it
    // holds the flag itself.
    const bool was = adjusting_;
    adjusting_ = true;
    // Continuing with offsets 8, 31 and 64, the total is 64 + 40 + 8 = 112, so a view 100 high can
    // scroll by 12. Content shorter than the view gives a range of 0.
    verticalScrollBar()->setRange(0, std::max(0, total - viewport()->height()));
    verticalScrollBar()->setPageStep(viewport()->height());
    adjusting_ = was;
}

int ChatLog::rowAt(int y) const {
    if (offsets_.empty() || y < 0) {
        return -1;
    }
    // Finds the last row that starts at or above y. With offsets 8 and 31 and a first height of
    // 20, y 27 is row 0, 28 to 30 is the gap and gives -1, and 31 is row 1. The offsets are read
    // as they stand, so they must be fresh.
    const auto after = std::upper_bound(offsets_.begin(), offsets_.end(), y);
    if (after == offsets_.begin()) {
        return -1;
    }
    const int row = static_cast<int>(after - offsets_.begin()) - 1;
    return y < offsets_[static_cast<std::size_t>(row)] + heights_[static_cast<std::size_t>(row)] ? row : -1;
}

void ChatLog::layoutVisible() {
    if (model_.rowCount() == 0) {
        updateRange();
        return;
    }
    // Moving the bar below comes back through scrollContentsBy, which would start another layout
    // inside this one without the flag.
    adjusting_ = true;
    QScrollBar* bar = verticalScrollBar();
    // A real height in place of a guess moves the rows below and changes the range, which can
    // bring other rows into view. The passes go on until no height changes, and stop at eight in
    // any case.
    for (int pass = 0; pass < 8; ++pass) {
        updateRange();
        if (pinnedToBottom_ && !isGliding()) {
            bar->setValue(bar->maximum());
        }
        const int top = bar->value();
        const int bottom = top + viewport()->height();
        auto first =
            static_cast<int>(std::upper_bound(offsets_.begin(), offsets_.end(), top) - offsets_.begin()) - 1;
        // A view that starts in the top padding, above the first row, would give -1.
        first = std::max(0, first);
        // Where the first row stands against the view's top: a row at 300 under a top of 320 gives
        // -20, and the bar goes back to 300 + 20 once the new range is set.
        const int anchorShift = offsets_[static_cast<std::size_t>(first)] - top;
        bool changed = false;
        for (int row = first; row < model_.rowCount() && offsets_[static_cast<std::size_t>(row)] < bottom;
             ++row) {
            // The offsets stay as they were at the start of the pass while the heights change, so
            // the loop's bounds hold still.
            const int before = heights_[static_cast<std::size_t>(row)];
            measured(row);
            changed = changed || heights_[static_cast<std::size_t>(row)] != before;
        }
        if (!changed) {
            break;
        }
        updateRange();
        if (!pinnedToBottom_ || isGliding()) {
            // The first row in view stays where it was.
            bar->setValue(offsets_[static_cast<std::size_t>(first)] - anchorShift);
        }
    }
    adjusting_ = false;
    trimRows(bar->value(), bar->value() + viewport()->height());
    // The editor's row may have moved with the new heights, so the editor is set over it again.
    if (editorRow_ >= 0) {
        placeEditor(editorRow_);
    }
}

void ChatLog::trimRows(int top, int bottom) {
    // Below this number nothing is dropped, so scrolling back and forth a little builds no row
    // again.
    if (rows_.size() <= mostKeptRows) {
        return;
    }
    layoutOffsets();
    // One view's height is kept on either side: a view from 600 to 1000 keeps the rows between 200
    // and 1400. A dropped row loses its document but not its height in heights_, so nothing moves.
    const int margin = viewport()->height();
    const auto from = std::upper_bound(offsets_.begin(), offsets_.end(), top - margin) - offsets_.begin();
    const auto to = std::upper_bound(offsets_.begin(), offsets_.end(), bottom + margin) - offsets_.begin();
    QHash<QUuid, std::shared_ptr<Measured>> kept;
    // The search gives the first row that starts after the upper edge; the one before it may still
    // reach into the kept stretch.
    for (auto row = std::max<std::ptrdiff_t>(0, from - 1); row < to; ++row) {
        const QUuid& id = model_.line(static_cast<int>(row)).id;
        if (const auto found = rows_.find(id); found != rows_.end()) {
            kept.insert(id, found.value());
        }
    }
    rows_.swap(kept);
}

void ChatLog::glideToBottom() {
    layoutVisible();
    // The new rows at the end are measured before the glide starts, so it ends where they are: as far
    // back as the view at its end shows. A burst of long lines is not laid out at once; the glide
    // measures the rows above as it passes them, and pins itself to the end when it stops.
    int filled = 0;
    for (int row = model_.rowCount() - 1;
         row >= 0 && !exact_[static_cast<std::size_t>(row)] && filled < viewport()->height(); --row) {
        filled += measured(row).height + rowSpacing;
    }
    updateRange();
    if (glide_) {
        // A glide stopped before its end doesn't send finished, so the old one can't pin the log
        // while the new one runs.
        glide_->stop();
        delete glide_;
    }
    QScrollBar* bar = verticalScrollBar();
    // The glide passes every row from here to the new end.
    trimRows(bar->value(), bar->maximum() + viewport()->height());
    pinnedToBottom_ = false;
    auto* animation = new QPropertyAnimation(bar, "value", this);
    animation->setDuration(glideMilliseconds);
    animation->setStartValue(bar->value());
    animation->setEndValue(bar->maximum());
    animation->setEasingCurve(QEasingCurve::InOutQuad);
    // Rows measured on the way may have changed the range, so the end value can miss the real end.
    // Pinning first makes layoutVisible set the bar to the maximum as it is now.
    connect(animation, &QPropertyAnimation::finished, this, [this, animation] {
        pinnedToBottom_ = true;
        animation->deleteLater();
        layoutVisible();
        viewport()->update();
    });
    glide_ = animation;
    animation->start();
    viewport()->update();
}

bool ChatLog::isGliding() const {
    // A glide counts from the moment it is asked for: until it starts, a layout doesn't jump to
    // the end and a scroll doesn't change the pin.
    return glideAsked_ || (glide_ && glide_->state() == QAbstractAnimation::Running);
}

QTextEdit* ChatLog::rowEditor() const {
    return editor_->isVisible() ? editor_ : nullptr;
}

// The row's place in the viewport, measuring the row first if need be. A row at offset 500 in a
// log scrolled by 420 stands at 80. It may lie outside the view.
QRect ChatLog::rowRect(int row) {
    if (row < 0 || row >= model_.rowCount()) {
        return {};
    }
    const Measured& kept = measured(row);
    // Measuring may have changed a height, so the offsets are summed after it and not before.
    layoutOffsets();
    return {padding, offsets_[static_cast<std::size_t>(row)] - verticalScrollBar()->value(), kept.width,
            kept.height};
}

QRect ChatLog::buttonRect(int row) {
    const QRect rect = rowRect(row);
    if (rect.isNull()) {
        return {};
    }
    const Measured& kept = measured(row);
    // The kept rectangle counts from the row's corner, so it is moved to where the row stands.
    return kept.row.action ? kept.button.translated(rect.topLeft()) : QRect();
}

QString ChatLog::buttonTitle(int row) {
    // The title as cut to fit the button, not the action's whole title.
    return buttonRect(row).isNull() ? QString() : measured(row).buttonLabel;
}

std::optional<QString> ChatLog::linkAt(const QPoint& point) {
    layoutOffsets();
    const int row = rowAt(point.y() + verticalScrollBar()->value());
    if (row < 0) {
        return std::nullopt;
    }
    const QRect rect = rowRect(row);
    const Measured& kept = measured(row);
    // From the viewport to the row, then to its document: with the row at (8, 80) and its text at
    // (44, 8), the point (70, 100) becomes (18, 12).
    const QPoint inDocument = point - rect.topLeft() - kept.document.topLeft();
    const QString link = kept.row.document->documentLayout()->anchorAt(inDocument);
    return link.isEmpty() ? std::nullopt : std::optional<QString>(link);
}

void ChatLog::activateLink(const QString& link) {
    // Clicks in the editor and on the painted rows both end here, so a link takes the same way
    // from either.
    links_.handle(link.toStdString());
}

// The row the editor stood over is gone or replaced: its selection goes with it, or the editor would
// stay painted where no row is.
void ChatLog::hideEditor() {
    if (editor_ == nullptr) {
        return;
    }
    editor_->hide();
    editorRow_ = -1;
    viewport()->update();
}

void ChatLog::placeEditor(int row) {
    // A palette or font change arrives through changeEvent and forgetRows, which may be before the
    // constructor has made the editor.
    if (editor_ == nullptr) {
        return;
    }
    if (row < 0 || row >= model_.rowCount()) {
        // The pointer has left the rows. An editor with a selection stays, so the text can still
        // be copied.
        if (!editor_->textCursor().hasSelection()) {
            editor_->hide();
            editorRow_ = -1;
        }
        return;
    }
    // On the same row the editor is only moved, so its document, cursor and selection last through
    // scrolling.
    if (row == editorRow_ && editor_->isVisible()) {
        const QRect rect = rowRect(row);
        editor_->move(rect.topLeft() + measured(row).document.topLeft());
        return;
    }
    // A selection on another row holds the editor there: passing over other rows must not throw it
    // away.
    if (editor_->textCursor().hasSelection() && editor_->isVisible() && editorRow_ >= 0) {
        return;
    }
    const QRect rect = rowRect(row);
    const Measured& kept = measured(row);
    // The editor works on its own copy, so trimming or laying out the kept row can't take the
    // document from under it.
    QTextDocument* copy = kept.row.document->clone(editor_);
    // A clone doesn't bring a custom layout along, so it is installed again, and the row's text
    // width is set so the lines break at the same width.
    RowDocumentLayout::install(*copy);
    copy->setTextWidth(kept.document.width());
    editor_->setDocument(copy);
    editor_->setGeometry(QRect(rect.topLeft() + kept.document.topLeft(), kept.document.size()));
    editor_->setToolTip(kept.row.tooltip);
    editorRow_ = row;
    editor_->show();
    viewport()->update();
}

void ChatLog::paintEvent(QPaintEvent*) {
    // Laid out first, so the offsets and heights read below belong to this paint.
    layoutVisible();
    QPainter painter(viewport());
    const Theme theme = Theme::current();
    const Look& look = theme.look();
    const QRectF area = viewport()->rect();
    if (!look.skin || !look.skin->paintSurface || !look.skin->surface(SkinSurfaceKind::panel)) {
        // The colour the messages were made readable on.
        painter.fillRect(area, theme.card().value_or(QColor(qs(theme.logBackground(look.isDark)))));
    }
    if (model_.rowCount() == 0) {
        return;
    }
    const ChatLogContext shared = context();
    const QColor text = textColor(shared.background);
    const QColor ground(qs(shared.background));
    // Times and the heading are secondary text: faint, but readable on the log.
    const QColor secondary = Theme::secondaryOn(text, ground, 0.38);
    const int top = verticalScrollBar()->value();
    const int bottom = top + viewport()->height();
    int first = std::max(
        0, static_cast<int>(std::upper_bound(offsets_.begin(), offsets_.end(), top) - offsets_.begin()) - 1);
    for (int row = first; row < model_.rowCount() && offsets_[static_cast<std::size_t>(row)] < bottom;
         ++row) {
        const Measured& kept = measured(row);
        const QPoint origin(padding, offsets_[static_cast<std::size_t>(row)] - top);
        painter.save();
        painter.translate(origin);
        if (kept.row.heading) {
            painter.setFont(captionFont(10));
            painter.setPen(secondary);
            painter.drawText(QPoint(0, QFontMetrics(captionFont(10)).ascent()), qs(ChatLogTexts::heading));
        }
        if (kept.row.boxed) {
            const QRect box(0, kept.document.top() - boxPadding, kept.width,
                            kept.document.height() + 2 * boxPadding);
            QPainterPath path;
            path.addRoundedRect(box, 8, 8);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.fillPath(path, ChatLogRow::warningCard(ground));
        }
        if (!kept.row.time.isEmpty()) {
            painter.setFont(captionFont(10));
            painter.setPen(kept.row.boxed ? ColorMath::readableOn(secondary, ChatLogRow::warningCard(ground))
                                          : secondary);
            painter.drawText(kept.time, kept.row.time);
        }
        // The editor's ground is clear and it draws the text itself; painting the row's document
        // as well would show the text twice.
        if (row != editorRow_ || !editor_->isVisible()) {
            painter.save();
            painter.translate(kept.document.topLeft());
            QAbstractTextDocumentLayout::PaintContext paint;
            // Only the lines in view are drawn: a row of the longest message is many views tall.
            paint.clip = area.translated(-QPointF(origin + kept.document.topLeft()));
            paint.palette = palette();
            // Text without a colour of its own takes this one, chosen for the ground the rows were
            // built for.
            paint.palette.setColor(QPalette::Text, text);
            kept.row.document->documentLayout()->draw(&painter, paint);
            painter.restore();
        }
        if (kept.row.action) {
            QPainterPath path;
            path.addRoundedRect(kept.button, 5, 5);
            painter.setRenderHint(QPainter::Antialiasing);
            QLinearGradient gradient = theme.header(kept.button.height());
            // The painter is moved to the row's corner, so the gradient has to start at the
            // button's top, not at the row's.
            gradient.setStart(0, kept.button.top());
            gradient.setFinalStop(0, kept.button.bottom());
            painter.fillPath(path, gradient);
            painter.setPen(theme.headerInk(1, 0, 1, Theme::contrastFor(buttonFont())));
            painter.setFont(buttonFont());
            painter.drawText(kept.button, Qt::AlignCenter, kept.buttonLabel);
        }
        if (kept.row.divider) {
            painter.setPen(faded(text, 0.15));
            // Four pixels under the content: in a row 84 high whose content ends at 75, the rule
            // is at 84 - 9 + 4 = 79.
            const int y = kept.height - dividerHeight + 4;
            painter.drawLine(0, y, kept.width, y);
        }
        painter.restore();
    }
}

void ChatLog::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    offsetsDirty_ = true;
    // Rows need no forgetting here: measured() sees the new width and lays out those it is asked
    // for, keeping their built text.
    placeEditor(-1);
    if (isVisible()) {
        layoutVisible();
    }
}

void ChatLog::showEvent(QShowEvent* event) {
    QAbstractScrollArea::showEvent(event);
    // Appearing: straight to the newest line.
    pinnedToBottom_ = true;
    layoutVisible();
}

void ChatLog::scrollContentsBy(int, int) {
    // While adjusting_ is set, the code that moved the bar is seeing to the layout itself.
    if (!adjusting_) {
        layoutVisible();
    }
    // The editor is a widget of its own in the viewport and doesn't move with the painted rows.
    if (editorRow_ >= 0 && editor_->isVisible()) {
        placeEditor(editorRow_);
    }
    viewport()->update();
}

void ChatLog::mouseMoveEvent(QMouseEvent* event) {
    layoutOffsets();
    const QPoint point = event->position().toPoint();
    const int row = rowAt(point.y() + verticalScrollBar()->value());
    // Moves over the editor go to the editor, so this sees the rest: gaps, times, buttons and rows
    // it doesn't stand on.
    placeEditor(row);
    const bool onButton = row >= 0 && buttonRect(row).contains(point);
    viewport()->setCursor(onButton || linkAt(point) ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QAbstractScrollArea::mouseMoveEvent(event);
}

void ChatLog::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mouseReleaseEvent(event);
        return;
    }
    layoutOffsets();
    const QPoint point = event->position().toPoint();
    const int row = rowAt(point.y() + verticalScrollBar()->value());
    if (row >= 0 && buttonRect(row).contains(point)) {
        if (openAction_ && model_.line(row).action) {
            openAction_(*model_.line(row).action);
        }
        // A click on the button ends here even when no action is set, so it never falls through to
        // a link.
        return;
    }
    // Serves the rows the editor doesn't cover, for instance while a selection holds it elsewhere.
    if (const std::optional<QString> link = linkAt(point)) {
        activateLink(*link);
        return;
    }
    QAbstractScrollArea::mouseReleaseEvent(event);
}

bool ChatLog::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        layoutOffsets();
        const int row = rowAt(help->pos().y() + verticalScrollBar()->value());
        QString tip;
        if (row >= 0) {
            const Measured& kept = measured(row);
            const QRect rect = rowRect(row);
            if (buttonRect(row).contains(help->pos())) {
                if (model_.line(row).kind == ChatLine::Kind::message) {
                    // The button's rectangle contains a point only when the row has an action, so
                    // the action can be read here.
                    tip = qs(kept.row.action->url);
                }
            } else if (kept.document.translated(rect.topLeft()).contains(help->pos())) {
                tip = kept.row.tooltip;
            }
        }
        if (tip.isEmpty()) {
            QToolTip::hideText();
        } else {
            PlainByDefault::showTip(help->globalPos(), tip, viewport());
        }
        // The tip event is finished here in either case, so the base class doesn't handle it
        // again.
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void ChatLog::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange) {
        // Built rows carry the fonts and colours of their time, so they are built again rather
        // than just repainted.
        forgetRows();
    }
}

} // namespace velmorin
