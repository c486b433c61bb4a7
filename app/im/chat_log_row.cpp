#include "app/im/chat_log_row.hpp"

#include "app/appearance/color_math.hpp"
#include "app/appearance/theme.hpp"
#include "app/im/base_font.hpp"
#include "app/im/format_runs.hpp"
#include "app/im/line_times.hpp"
#include "app/im/row_document_layout.hpp"
#include "app/widgets/pictures/symbols.hpp"
#include "app/widgets/sizes/log_widths.hpp"
#include "app/widgets/text/exact_copy.hpp"
#include "app/widgets/text/std_text.hpp"
#include "app/widgets/text/text_direction.hpp"
#include "clientkit/text/emote.hpp"
#include "clientkit/text/message_cut.hpp"
#include "clientkit/text/styled_text.hpp"
#include "protocol/records/text/readable_color.hpp"
#include "protocol/records/text_limits.hpp"
#include "protocol/unicode/unicode.hpp"

#include <QFontDatabase>
#include <QTextBlock>
#include <QTextCursor>
#include <QUrl>

#include <algorithm>

namespace velmorin {
namespace {

constexpr double messageSize = 13;
constexpr double fadedOpacity = 0.55;

QColor withAlpha(QColor color, double alpha) {
    color.setAlphaF(static_cast<float>(color.alphaF() * alpha));
    return color;
}

QFont systemFont(double size, QFont::Weight weight = QFont::Normal) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPixelSize(qRound(size));
    font.setWeight(weight);
    return font;
}

QTextCharFormat plain(const QFont& font, const QColor& color) {
    QTextCharFormat format;
    format.setFont(font);
    format.setForeground(color);
    return format;
}

std::string hexOf(const QColor& color) {
    return ReadableColor::hex({color.redF(), color.greenF(), color.blueF()});
}

class RowWriter {
public:
    RowWriter(const ChatLogContext& context, QTextDocument& document)
        : context_(context), document_(document), cursor_(&document) {
        RowDocumentLayout::install(document);
        // The row is one edit: no cursor asks for a layout of a row half written.
        cursor_.beginEditBlock();
        text_ = QColor(qs(StyledText::foreground(context.background)));
        document.setDocumentMargin(0);
        document.setDefaultFont(systemFont(messageSize));
        QTextOption option = document.defaultTextOption();
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        document.setDefaultTextOption(option);
    }

    QColor secondary() const { return Theme::secondaryOn(text_, ground(), 0.62); }
    QColor ground() const { return QColor(qs(context_.background)); }
    // The colours the app chooses for a sender's name read as text on the log.
    QColor senderInk(bool own) const {
        return ColorMath::readableOn(own ? context_.mine : context_.theirs, ground());
    }
    // The log's surface as a palette, for the theme's fixed colours in the shade made for it.
    QPalette surface() const { return QPalette(QColor(qs(context_.background))); }

    StyledText::Options options(bool own, std::optional<std::string> override = std::nullopt) const {
        return {.size = messageSize,
                .background = context_.background,
                .emoticons = context_.switches.emoticons,
                .showStyle = own || context_.switches.showStyles,
                .colorOverride = std::move(override),
                .links = true};
    }

    // Runs without a colour of their own take the log's text colour.
    void runs(std::vector<StyledText::Run> runs, const QTextCharFormat& base) {
        QTextCharFormat format = base;
        if (!format.hasProperty(QTextFormat::ForegroundBrush)) {
            format.setForeground(text_);
        }
        StyledText::insertRuns(cursor_, runs, format);
    }

    void text(const QString& text, const QTextCharFormat& format) {
        ExactCopy::insert(cursor_, text, format);
    }
    // What someone wrote, as its characters.
    void text(const OutsideWords& text, const QTextCharFormat& format) {
        ExactCopy::insert(cursor_, text, format);
    }
    // A message cut for drawing ends in an ellipsis that stands for the rest of it: a copy of the row
    // gives the whole message as it was sent.
    void cutAway(std::string rest) { rest_ = std::move(rest); }
    void restOfText() {
        if (rest_.empty()) {
            return;
        }
        QTextCharFormat format;
        format.setForeground(text_);
        ExactCopy::insertParts(
            cursor_, {{.shown = QString(QChar(0x2026)), .sent = qs(rest_), .changed = true}}, format);
    }
    // A name among the row's own words: on one line, cut when long, and its direction ends with it.
    void name(const OutsideWords& name, const QTextCharFormat& format) {
        ExactCopy::insertLine(cursor_, name, format, LogWidths::name);
    }
    // Why a message wasn't delivered, after the app's words: the reason's own words as they are, and
    // each outside piece in it isolated, so that a right-to-left name can't turn the words around it;
    // what someone said within a few lines, a name on one, each cut when longer.
    void reason(const Sentence& reason, const QTextCharFormat& format) {
        for (const Sentence::Piece& piece : reason.pieces()) {
            if (piece.outside) {
                ExactCopy::insertLine(cursor_, qs(piece.text), format,
                                      piece.said ? LogWidths::said : LogWidths::name);
            } else {
                text(qs(piece.text), format);
            }
        }
    }
    // Words of the app's own with outside pieces among them, each piece on one line and cut on its own.
    void sentence(const Sentence& sentence, const QTextCharFormat& format) {
        for (const OutsideText::Piece& piece : OutsideText::pieces(sentence)) {
            if (piece.outside) {
                ExactCopy::insertLine(cursor_, piece.text, format, LogWidths::name);
            } else {
                text(piece.text, format);
            }
        }
    }

    // A line the client wrote: its own words, and each piece of outside text among them isolated, so that
    // a right-to-left name can't turn the words around it nor a break split it (sentence.hpp): a name
    // on one line, what someone said within a few. A line cut for drawing keeps the pieces within what is
    // left.
    void noted(const ChatLine& line, const QTextCharFormat& format) {
        const std::string_view all = OutsideText::bytes(line.text);
        const auto size = static_cast<int64_t>(all.size());
        int64_t at = 0;
        for (const TextSpan& span : line.outside) {
            const int64_t from = std::clamp(span.from, at, size);
            const int64_t to = std::clamp(span.to, from, size);
            text(qs(all.substr(at, from - at)), format);
            ExactCopy::insertLine(cursor_, qs(all.substr(from, to - from)), format,
                                  span.said ? LogWidths::said : LogWidths::name);
            at = to;
        }
        text(qs(all.substr(at)), format);
        restOfText();
    }

    // A new paragraph below the current one, `gap` pixels apart.
    void paragraph(double gap) {
        QTextBlockFormat block;
        block.setTopMargin(gap);
        cursor_.insertBlock(block);
    }

    void symbol(std::string_view name, const QColor& color, int size) {
        const QString resource = QStringLiteral("symbol:%1/%2").arg(qs(name), color.name(QColor::HexArgb));
        document_.addResource(QTextDocument::ImageResource, QUrl(resource),
                              Symbols::pixmap(name, size, color, context_.devicePixelRatio).toImage());
        QTextImageFormat image;
        image.setName(resource);
        image.setWidth(size);
        image.setHeight(size);
        image.setVerticalAlignment(QTextCharFormat::AlignMiddle);
        cursor_.insertImage(image);
        cursor_.insertText(QStringLiteral(" "));
    }

    // Fades everything written since `from` (a message while it is being sent).
    void fadeFrom(int from, double opacity) {
        const std::vector<FormatRun> pieces = formatRuns(document_, from, cursor_.position());
        for (const FormatRun& piece : pieces) {
            QTextCursor part(&document_);
            part.setPosition(piece.start);
            part.setPosition(piece.end, QTextCursor::KeepAnchor);
            QTextCharFormat format;
            // Faded toward the log, but never below 4.5:1 on it (nor any further, for a colour already
            // below).
            format.setForeground(ColorMath::faded(piece.format.foreground().color(), ground(), opacity));
            if (piece.format.hasProperty(QTextFormat::BackgroundBrush)) {
                format.setBackground(withAlpha(piece.format.background().color(), opacity));
            }
            part.mergeCharFormat(format);
        }
    }

    // What someone wrote, from `from` to here, after the row's own words on its first line: it reads in
    // its own direction beside them, each line after the first a paragraph of its own.
    void writtenFrom(int from) { TextDirection::writtenAfterWords(cursor_, from); }

    // The row is written; it is laid out when first measured.
    void finish() { cursor_.endEditBlock(); }

    int position() const { return cursor_.position(); }
    const QColor& textColor() const { return text_; }

private:
    const ChatLogContext& context_;
    QTextDocument& document_;
    QTextCursor cursor_;
    QColor text_;
    std::string rest_;
};

bool isOwn(const ChatLine& line, const ChatLogContext& context) {
    return unicode::caseInsensitiveEqual(OutsideText::bytes(line.from), context.me);
}

void writeMessage(RowWriter& out, const ChatLine& line, const ChatLogContext& context) {
    const bool own = isOwn(line, context);
    const int start = out.position();
    const std::optional<std::string> action =
        context.plainText ? std::nullopt : Emote::action(OutsideText::bytes(line.text));
    if (action) {
        const std::string emote = hexOf(ColorMath::readableOn(Theme::emote(), out.ground()));
        QTextCharFormat format = plain(systemFont(messageSize), QColor(qs(emote)));
        format.setFontItalic(true);
        out.text(QStringLiteral("* "), format);
        out.name(line.from, format);
        out.text(QStringLiteral(" "), format);
        std::vector<StyledText::Run> runs =
            StyledText::attributed(*action, Emote::actionStyle(line.style), out.options(own, emote));
        for (StyledText::Run& run : runs) {
            run.italic = true;
        }
        const int written = out.position();
        out.runs(std::move(runs), format);
        out.restOfText();
        out.writtenFrom(written);
    } else {
        QTextCharFormat name = plain(systemFont(messageSize, QFont::Bold), out.senderInk(own));
        out.name(line.from, name);
        if (const auto by = context.byline ? context.byline(line) : std::nullopt) {
            out.text(QStringLiteral(" "), name);
            out.sentence(*by, plain(systemFont(11), out.secondary()));
        }
        out.text(QStringLiteral(": "), name);
        const int written = out.position();
        if (context.plainText) {
            out.text(line.text, plain(systemFont(messageSize), out.textColor()));
        } else {
            out.runs(StyledText::attributed(OutsideText::bytes(line.text), line.style, out.options(own)),
                     QTextCharFormat());
        }
        out.restOfText();
        out.writtenFrom(written);
    }
    if (line.delivery.state() == ChatLine::Delivery::State::sending) {
        out.fadeFrom(start, fadedOpacity);
    }
    const QFont caption = systemFont(11);
    switch (line.delivery.state()) {
    case ChatLine::Delivery::State::stored:
        out.paragraph(1);
        out.symbol("tray.and.arrow.down", out.secondary(), 11);
        out.text(qs(ChatLogTexts::stored), plain(caption, out.secondary()));
        break;
    case ChatLine::Delivery::State::failed:
        out.paragraph(1);
        out.symbol("exclamationmark.circle.fill", Theme::destructive(out.surface()), 11);
        out.text(qs(ChatLogTexts::failed), plain(caption, Theme::destructive(out.surface())));
        if (!line.delivery.reason().empty()) {
            out.reason(line.delivery.reason(), plain(caption, Theme::destructive(out.surface())));
        }
        break;
    case ChatLine::Delivery::State::delivered:
    case ChatLine::Delivery::State::sending:
        break;
    }
    if (line.arrivedOffline) {
        out.paragraph(1);
        out.symbol("clock", out.secondary(), 11);
        out.text(QStringLiteral("Sent ") + LineTimes::dateAndTime(line.time) +
                     QStringLiteral(" while you were offline"),
                 plain(caption, out.secondary()));
    }
}

void writeAutoResponse(RowWriter& out, const ChatLine& line) {
    const QTextCharFormat name = plain(systemFont(messageSize, QFont::Bold), out.senderInk(false));
    out.name(line.from, name);
    out.text(QStringLiteral(" "), name);
    out.text(qs(ChatLogTexts::autoResponse), plain(systemFont(10, QFont::Bold), out.secondary()));
    StyledText::Options options = out.options(false);
    const int written = out.position();
    out.runs(StyledText::attributed(OutsideText::bytes(line.text), std::nullopt, options), QTextCharFormat());
    out.restOfText();
    out.writtenFrom(written);
}

void writeSystem(RowWriter& out, const ChatLine& line) {
    QTextCharFormat format = plain(systemFont(11), out.secondary());
    format.setFontItalic(true);
    out.noted(line, format);
}

void writeWarning(RowWriter& out, const ChatLine& line) {
    const QColor ground = out.surface().color(QPalette::Button);
    const QColor orange =
        ColorMath::readableOn(Theme::orange(out.surface()), ChatLogRow::warningCard(ground));
    out.symbol("exclamationmark.triangle.fill", orange, 12);
    out.noted(line, plain(systemFont(12, QFont::DemiBold), orange));
}

void writeBuzz(RowWriter& out, const ChatLine& line) {
    const QTextCharFormat format = plain(systemFont(14, QFont::Black), Theme::destructive(out.surface()));
    if (line.text == ChatLogTexts::buzz) {
        out.name(line.from, format);
        out.text(QStringLiteral(": "), format);
    }
    // The client's own buzz ("You buzzed Ada!") keeps its words however the name turns.
    out.noted(line, format);
}

} // namespace

ChatLogRow ChatLogRow::build(const ChatLine& whole, Edges edges, const ChatLogContext& context) {
    // Drawn at most as long as the longest message; the line itself stays whole, as the log wrote it,
    // and a copy gives it whole. A line the client wrote keeps its own words: each outside piece in it is cut
    // on its own.
    const bool noted = (whole.kind == ChatLine::Kind::system || whole.kind == ChatLine::Kind::warning ||
                        whole.kind == ChatLine::Kind::buzz) &&
                       !whole.outside.empty();
    std::optional<ChatLine> cut;
    if (!noted && whole.text.size() > static_cast<std::size_t>(TextLimits::message)) {
        cut = whole;
        MessageCut::toLongestMessage(cut->text, cut->style);
    }
    const ChatLine& line = cut ? *cut : whole;
    ChatLogRow row;
    row.document = std::make_unique<QTextDocument>();
    row.heading = edges.firstFromLog;
    row.divider = edges.lastFromLog;
    row.opacity = line.fromLog ? fadedOpacity : 1.0;
    row.boxed = line.kind == ChatLine::Kind::warning;
    if (context.switches.showTimestamps) {
        row.time = context.datedTimes ? LineTimes::dateAndTime(line.time) : LineTimes::time(line.time);
    }
    RowWriter out(context, *row.document);
    if (cut) {
        out.cutAway(OutsideText::bytes(whole.text).substr(cut->text.size()));
    }
    switch (line.kind) {
    case ChatLine::Kind::message:
        writeMessage(out, line, context);
        row.tooltip = LineTimes::dateAndSeconds(line.time);
        break;
    case ChatLine::Kind::system:
        writeSystem(out, line);
        break;
    case ChatLine::Kind::autoResponse:
        writeAutoResponse(out, line);
        break;
    case ChatLine::Kind::warning:
        writeWarning(out, line);
        break;
    case ChatLine::Kind::buzz:
        writeBuzz(out, line);
        break;
    }
    if (line.fromLog) {
        out.fadeFrom(0, fadedOpacity);
    }
    out.finish();
    const bool buttonKind = line.kind == ChatLine::Kind::message || line.kind == ChatLine::Kind::system;
    if (buttonKind && line.action && context.showsActions) {
        row.action = line.action;
        row.actionTitle = line.actionOutside.empty()
                              ? Sentence::outside(line.action->label)
                              : Sentence::noted(OutsideText::bytes(line.action->label), line.actionOutside);
    }
    return row;
}

QColor ChatLogRow::warningCard(const QColor& ground) {
    return ColorMath::mix(ground, Theme::orange(QPalette(ground)), 0.12);
}

} // namespace velmorin
