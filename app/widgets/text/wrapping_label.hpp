#pragma once
// A label of plain text that wraps, long unbroken words included, without changing its text.
#include "app/widgets/text/text_paragraphs.hpp"

#include <QClipboard>
#include <QFont>
#include <QLabel>

#include <array>

namespace velmorin {

// Lines break at word boundaries where they can and inside a word only where a word is longer than the
// line, so a long address or name wraps instead of widening its window or being cut. The label draws
// and selects its text itself: what a member selects and copies, with the keyboard or the context menu,
// is exactly the text it was given. It stays selectable through QLabel's own interaction flags, and
// always keeps the height its wrapped text needs: layouts ask widgets for a height before they know
// their width, and a wrapped label would otherwise be cut.
class WrappingLabel : public QLabel {
    Q_OBJECT

public:
    explicit WrappingLabel(const QString& text = QString(), QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    // At most this many lines are shown, the last ending in an ellipsis when the text goes on (a title
    // of two lines); a copy still gives the whole text.
    void setMostLines(int lines);
    // Whether a text would show whole in the label's lines at its width now, with no ellipsis.
    bool showsWhole(const QString& text) const;
    // The part of the text selected now, exactly as given.
    QString selection() const;
    void selectAll();
    // The text's paragraphs laid out as the label draws them now, from its text area's top left.
    TextParagraphs shownLines() const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // Keeps the height the wrapped text needs at the label's width as its minimum.
    void holdHeight();
    // Rich text, which a few labels build from escaped parts, is QLabel's to lay out.
    bool plain() const;
    bool selectable() const;
    // Whether the text is longer than its most lines can show at the widest the label asks for.
    bool longerThanShown() const;
    QRect textArea() const;
    // The text's paragraphs as the label lays them out, each in its own direction; laid out in lines as
    // wide as the width.
    TextParagraphs paragraphs(const QString& text) const;
    TextParagraphs laidOut(const QString& text, int width) const;
    // The height of the lines at a width and the widest of them. A layout asks for the same few widths
    // again and again as a window opens, and a long text costs at each: the last few are kept.
    struct Lines {
        int height = 0;
        qreal widest = 0;
    };
    Lines linesAt(int width) const;
    // Where a point in the widget falls in the text.
    int positionAt(const QPoint& point) const;
    void copySelection(QClipboard::Mode mode) const;

    int mostLines_;
    struct Measured {
        QString text;
        QFont font;
        int width = -1;
        int mostLines = 0;
        bool wraps = false;
        Lines lines;
    };
    mutable std::array<Measured, 4> measured_;
    mutable std::size_t nextMeasured_ = 0;
    int anchor_ = 0;
    int cursor_ = 0;
};

} // namespace velmorin
