#pragma once
// What links the format bar to the compose field's text: the selection as last reported (one
// event-loop turn behind the text view), the height the field wants, reading and changing the style
// attributes of the selection, and wrapping it in emphasis markers. Every operation does nothing
// without a text view, for an empty or out-of-range selection, or when the view is read-only.
#include "app/im/style_attributes.hpp"

#include <QObject>
#include <QPointer>

#include <array>
#include <optional>
#include <string>
#include <string_view>

class QColor;
class QTextEdit;

namespace velmorin {

struct TextRange {
    int location = 0;
    int length = 0;
    bool operator==(const TextRange&) const = default;
};

// One emphasis button of the format bar: its letter, the marker it wraps with and its help.
struct EmphasisMarker {
    QChar label;
    std::string_view marker;
    std::string_view help;
};

inline constexpr std::array<EmphasisMarker, 4> emphasisMarkers{{
    {u'B', "*", "Bold (*like this*)"},
    {u'I', "_", "Italic (_like this_)"},
    {u'U', "__", "Underline (__like this__)"},
    {u'S', "~", "Strikethrough (~like this~)"},
}};

class MessageBox : public QObject {
    Q_OBJECT

public:
    static constexpr double initialHeight = 18;

    explicit MessageBox(QObject* parent = nullptr) : QObject(parent) {}

    TextRange selection() const { return selection_; }
    double height() const { return height_; }

    // The attribute's text at the first selected character.
    std::optional<QString> look(StyleAttribute key) const;
    // Whether any selected character carries any of the three attributes.
    bool selectionIsStyled() const;
    // Sets (a value) or removes (none) the attribute over the selection, as one undo step.
    void apply(StyleAttribute key, const std::optional<QString>& value);
    // Removes all three over the selection, as one undo step.
    void clear();
    // Puts the marker before and after the view's current selection, as one undo step, and selects
    // the text between them.
    void wrap(const QString& marker);
    void focus();

    // The field's side.
    void setView(QTextEdit* view);
    QTextEdit* view() const;
    void noteSelection(TextRange range);
    void noteHeight(double height);

    // "#rrggbb" of a colour's red, green and blue (alpha ignored), or none for an invalid colour.
    static std::optional<std::string> hex(const QColor& color);

signals:
    void selectionChanged();
    void heightChanged();

private:
    bool editable() const;
    template <class Change> void change(Change&& edit);

    QPointer<QTextEdit> view_;
    TextRange selection_;
    double height_ = initialHeight;
};

} // namespace velmorin
