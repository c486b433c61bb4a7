#include "app/im/rich_field.hpp"

#include "app/appearance/app_style.hpp"
#include "app/im/base_font.hpp"
#include "app/im/format_runs.hpp"
#include "app/im/message_text_view.hpp"
#include "app/widgets/text/std_text.hpp"
#include "protocol/records/text/readable_color.hpp"
#include "protocol/unicode/unicode.hpp"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QPainter>
#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace velmorin {

QFont StyledText::nsFont(const std::optional<std::string>& word, double size) {
    return baseFont(word, size, LogScale::ignored);
}

// Draws each block from its characters' style attributes. Its formats are layout decorations: they
// are not document edits and never enter the undo history.
class StyleHighlighter : public QSyntaxHighlighter {
public:
    StyleHighlighter(const RichField& field, QTextDocument* document)
        : QSyntaxHighlighter(document), field_(field) {}

protected:
    void highlightBlock(const QString&) override {
        const QTextBlock block = currentBlock();
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            setFormat(fragment.position() - block.position(), fragment.length(),
                      field_.drawn(fragment.charFormat()));
        }
    }

private:
    const RichField& field_;
};

namespace {

std::string rawText(const QTextDocument& document) {
    QString text = document.toRawText();
    text.replace(QChar::ParagraphSeparator, u'\n');
    return text.toStdString();
}

std::optional<std::string> asStd(const std::optional<QString>& value) {
    return value ? std::optional<std::string>(value->toStdString()) : std::nullopt;
}

QColor colorOf(const std::string& hex, const QColor& fallback) {
    return ReadableColor::components(hex) ? QColor(qs(hex)) : fallback;
}

} // namespace

RichField::RichField(MessageBox& box, QWidget* parent)
    : QWidget(parent), box_(box), view_(new MessageTextView(this)) {
    setObjectName(QStringLiteral("richField"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, inset, 6, inset);
    layout->addWidget(view_);
    // The keys go to the text; the keyboard's ring runs round this outline, clear of the text.
    setFocusProxy(view_);
    highlighter_ = new StyleHighlighter(*this, view_->document());
    box_.setView(view_);
    connect(view_->document(), &QTextDocument::contentsChanged, this, &RichField::contentsChanged);
    // The height is measured from the document as it is laid out, whenever it is laid out anew: for an
    // edit or a new style, and for a new width (a narrowed window wraps the draft to more lines), which
    // the view gives its document only as it takes its own new size. A measure on a resize of the field
    // read the document at the width it had before, so the two ways measured apart.
    connect(view_->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            &RichField::publishHeight);
    const auto noteSelection = [this] {
        const QTextCursor cursor = view_->textCursor();
        const TextRange range{cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart()};
        // Published one turn later, never in the middle of an edit.
        QTimer::singleShot(0, &box_, [box = &box_, range] { box->noteSelection(range); });
    };
    connect(view_, &QTextEdit::cursorPositionChanged, this, noteSelection);
    connect(view_, &QTextEdit::selectionChanged, this, noteSelection);
    load({}, {});
}

RichField::~RichField() = default;

void RichField::setOnSubmit(std::function<void()> submit) {
    view_->setOnSubmit(std::move(submit));
}

void RichField::setDraft(const std::string& text, const std::vector<TextStyle::Span>& spans) {
    if (text != rawText(*view_->document())) {
        load(text, spans);
    }
}

void RichField::setBaseStyle(const std::optional<TextStyle>& style) {
    if (style != style_) {
        style_ = style;
        restyle();
    }
}

void RichField::setBackground(const std::string& background) {
    if (background != background_) {
        background_ = background;
        restyle();
    }
}

void RichField::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The drawn formats hold the palette's text colour: a draft takes the new one at once, and again
    // when the field is enabled or disabled (a blocked conversation's draft).
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::EnabledChange) {
        restyle();
    }
}

void RichField::load(const std::string& text, const std::vector<TextStyle::Span>& spans) {
    loading_ = true;
    QTextDocument& document = *view_->document();
    // The whole content is new: so is the undo history (a sent text must not come back).
    document.setUndoRedoEnabled(false);
    const QString content = qs(text);
    document.setPlainText(content);
    const auto length = static_cast<int64_t>(content.size());
    for (const TextStyle::Span& span : spans) {
        const int64_t low = std::min(std::max<int64_t>(span.from, 0), length);
        const int64_t high = std::min(std::max(span.to, low), length);
        if (std::max<int64_t>(span.from, 0) >= high) {
            continue;
        }
        QTextCharFormat format;
        if (span.color) {
            format.setProperty(StyleAttributes::property(StyleAttribute::velmorinColor), qs(*span.color));
        }
        if (span.size) {
            format.setProperty(StyleAttributes::property(StyleAttribute::velmorinSize), qs(*span.size));
        }
        if (span.back) {
            format.setProperty(StyleAttributes::property(StyleAttribute::velmorinBack), qs(*span.back));
        }
        QTextCursor range(&document);
        range.setPosition(static_cast<int>(low));
        range.setPosition(static_cast<int>(high), QTextCursor::KeepAnchor);
        range.mergeCharFormat(format);
    }
    document.setUndoRedoEnabled(true);
    if (text.empty()) {
        // The next message starts in the member's own style, with nothing left over.
        view_->setCurrentCharFormat(QTextCharFormat());
    }
    QTextCursor end(&document);
    end.movePosition(QTextCursor::End);
    view_->setTextCursor(end);
    loading_ = false;
    readBack();
    restyle();
}

void RichField::contentsChanged() {
    if (loading_) {
        return;
    }
    QTextDocument& document = *view_->document();
    const std::string text = rawText(document);
    if (unicode::graphemeCount(text) > characterLimit) {
        // The cut belongs to the edit that went past the limit: one undo takes back both.
        const auto keep =
            static_cast<int>(unicode::utf16Length(unicode::graphemePrefix(text, characterLimit)));
        loading_ = true;
        QTextCursor cut(&document);
        cut.joinPreviousEditBlock();
        cut.setPosition(keep);
        cut.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        cut.removeSelectedText();
        cut.endEditBlock();
        loading_ = false;
    }
    readBack();
    publishHeight();
    emit draftChanged();
}

void RichField::readBack() {
    const QTextDocument& document = *view_->document();
    text_ = rawText(document);
    // Runs over the whole text, each block's line break taking the next block's format; equal
    // neighbours merge, so a style across a line break is one span.
    std::vector<TextStyle::Span> spans;
    const auto add = [&](int from, int to, const QTextFormat& format) {
        const TextStyle::Span span{
            .from = from,
            .to = to,
            .color = asStd(StyleAttributes::read(format, StyleAttribute::velmorinColor)),
            .size = asStd(StyleAttributes::read(format, StyleAttribute::velmorinSize)),
            .back = asStd(StyleAttributes::read(format, StyleAttribute::velmorinBack))};
        const bool styled = span.color || span.size || span.back;
        if (!spans.empty() && spans.back().to == from && spans.back().color == span.color &&
            spans.back().size == span.size && spans.back().back == span.back) {
            spans.back().to = to;
        } else if (styled) {
            spans.push_back(span);
        }
    };
    for (const FormatRun& run : formatRuns(document, 0, document.characterCount() - 1)) {
        add(run.start, run.end, run.format);
    }
    spans_ = std::move(spans);
}

QTextCharFormat RichField::drawn(const QTextCharFormat& attributes) const {
    const std::optional<QString> colorKey = StyleAttributes::read(attributes, StyleAttribute::velmorinColor);
    const std::optional<QString> sizeKey = StyleAttributes::read(attributes, StyleAttribute::velmorinSize);
    const std::optional<QString> backKey = StyleAttributes::read(attributes, StyleAttribute::velmorinBack);
    // Absent and empty differ, so each part is marked before it is joined.
    const auto part = [](const std::optional<QString>& value) {
        return value ? u'+' + *value : QStringLiteral("-");
    };
    const QString key = part(colorKey) + u'\n' + part(sizeKey) + u'\n' + part(backKey);
    if (const auto kept = drawnFormats_.constFind(key); kept != drawnFormats_.constEnd()) {
        return *kept;
    }
    const std::optional<std::string> color =
        colorKey ? asStd(colorKey) : (style_ ? style_->color : std::nullopt);
    const std::optional<std::string> size = sizeKey ? asStd(sizeKey) : (style_ ? style_->size : std::nullopt);
    const std::optional<std::string> highlight = asStd(backKey);

    QTextCharFormat format;
    const QFont font =
        StyledText::nsFont(style_ ? style_->font : std::nullopt, baseSize * TextStyle::scale(size));
    format.setFont(font, QTextCharFormat::FontPropertiesSpecifiedOnly);
    const std::string surface = highlight ? *highlight : background_;
    // The draft's own ink whether or not the field takes typing now: a draft held while the
    // conversation is blocked reads as typed, and what is typed once it is unblocked too.
    const QColor label = palette().color(QPalette::Active, QPalette::Text);
    std::optional<std::string> foreground;
    if (color && *color == TextStyle::rainbow) {
        foreground = ReadableColor::rainbow(0, surface);
    } else if (color) {
        foreground = ReadableColor::adjust(*color, surface, ReadableColor::readableContrast);
    } else if (highlight) {
        const auto parsed = ReadableColor::components(*highlight);
        const std::string candidate =
            parsed && ReadableColor::luminance(*parsed) < 0.5 ? "#ffffff" : "#000000";
        foreground = ReadableColor::text(candidate, *highlight, ReadableColor::readableContrast);
    }
    format.setForeground(foreground ? colorOf(*foreground, label) : label);
    if (highlight && ReadableColor::components(*highlight)) {
        format.setBackground(QColor(qs(*highlight)));
    }
    drawnFormats_.insert(key, format);
    return format;
}

void RichField::restyle() {
    drawnFormats_.clear();
    // The view's own font too: a text edit gives its document its font at every change of it, and one
    // taken from the window would put a new look's face under the draft (and its measure) after a switch.
    const QFont base =
        StyledText::nsFont(style_ ? style_->font : std::nullopt, baseSize * (style_ ? style_->scale() : 1.0));
    view_->setFont(base);
    view_->document()->setDefaultFont(base);
    highlighter_->rehighlight();
    publishHeight();
}

void RichField::paintEvent(QPaintEvent*) {
    // A text field's face and outline, from the palette, so that it follows light and dark: the outline
    // the style gives every field, which stands out from the window in every look.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(AppStyle::edge(palette()), 1));
    painter.setBrush(palette().color(QPalette::Base));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
}

double RichField::measure() const {
    const double used = view_->document()->documentLayout()->documentSize().height();
    const QFont base =
        StyledText::nsFont(style_ ? style_->font : std::nullopt, baseSize * (style_ ? style_->scale() : 1.0));
    const double line = QFontMetricsF(base).height();
    return std::min(96.0, std::ceil(std::max(line, used)) + 2);
}

void RichField::publishHeight() {
    // At once: a height noted a turn later left the window's least size a turn behind its draft.
    box_.noteHeight(measure());
}

} // namespace velmorin
