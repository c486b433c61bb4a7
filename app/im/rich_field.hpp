#pragma once
// The compose field's text area. It keeps the draft and its style spans in step with the text view:
// the characters' style attributes are the model; their drawing (the member's font at the span's
// size, colours kept readable on the conversation's background) is derived by a highlighter, which
// never touches undo. It caps the draft at 4,000 characters, measures the height it wants and
// reports the selection to its message box one event-loop turn later.
#include "app/im/message_box.hpp"
#include "protocol/records/text/text_style.hpp"

#include <QHash>
#include <QTextCharFormat>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QFont;

namespace velmorin {

class MessageTextView;
class StyleHighlighter;

namespace StyledText {
// The compose field's typeface for a font word, with the fallbacks of the log's fonts.
QFont nsFont(const std::optional<std::string>& word, double size);
} // namespace StyledText

class RichField : public QWidget {
    Q_OBJECT

public:
    static constexpr int characterLimit = 4000;
    static constexpr double baseSize = 13;
    // The room between the text and the field's rounded border, above and below.
    static constexpr int inset = 4;

    explicit RichField(MessageBox& box, QWidget* parent = nullptr);
    ~RichField() override;

    // The draft as the member wrote it: line breaks as "\n", no-break spaces and line separators kept.
    const std::string& text() const { return text_; }
    const std::vector<TextStyle::Span>& spans() const { return spans_; }
    // Replaces the content when it differs from the text shown (the owner set or cleared the draft),
    // with a fresh undo history.
    void setDraft(const std::string& text, const std::vector<TextStyle::Span>& spans);
    // The member's own style (font, size, colour) and the surface the text will be read on.
    void setBaseStyle(const std::optional<TextStyle>& style);
    void setBackground(const std::string& background);
    void setOnSubmit(std::function<void()> submit);

    MessageTextView* view() const { return view_; }
    // Drawing of one set of style attributes, under the base style and background.
    QTextCharFormat drawn(const QTextCharFormat& attributes) const;
    // The height the field wants for its text now.
    double measure() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

signals:
    // The draft or its spans changed through the view.
    void draftChanged();

private:
    void load(const std::string& text, const std::vector<TextStyle::Span>& spans);
    void contentsChanged();
    void restyle();
    void readBack();
    void publishHeight();

    MessageBox& box_;
    MessageTextView* view_;
    StyleHighlighter* highlighter_;
    std::optional<TextStyle> style_;
    std::string background_ = "#ffffff";
    std::string text_;
    std::vector<TextStyle::Span> spans_;
    bool loading_ = false;
    // Drawn formats by their three attribute texts, for the current base style and background.
    mutable QHash<QString, QTextCharFormat> drawnFormats_;
};

} // namespace velmorin
