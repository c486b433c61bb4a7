#pragma once
// The conversation log's document layout: its paragraphs stacked top to bottom, each broken into lines
// by the one word rule of the wrapped texts (app/widgets/text/text_lines), so a link that fits on a line
// moves whole to the next instead of breaking after "https://". Draws, hit-tests and selects like the
// standard layout for what a log row holds: styled text, links and inline pictures. A change of the
// document only marks it for layout; the paragraphs are laid out again when they are next asked for,
// so a row written run by run is laid out once, not once per run.
#include <QAbstractTextDocumentLayout>

class QTextDocument;

namespace velmorin {

class RowDocumentLayout : public QAbstractTextDocumentLayout {
public:
    // Gives the document this layout; the document owns it.
    static void install(QTextDocument& document);

    // How many times the paragraphs were laid out.
    int passes() const { return passes_; }

    void draw(QPainter* painter, const PaintContext& context) override;
    int hitTest(const QPointF& point, Qt::HitTestAccuracy accuracy) const override;
    int pageCount() const override { return 1; }
    QSizeF documentSize() const override;
    QRectF frameBoundingRect(QTextFrame* frame) const override;
    QRectF blockBoundingRect(const QTextBlock& block) const override;

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override;
    void resizeInlineObject(QTextInlineObject item, int position, const QTextFormat& format) override;
    void positionInlineObject(QTextInlineObject item, int position, const QTextFormat& format) override;
    void drawInlineObject(QPainter* painter, const QRectF& rect, QTextInlineObject object, int position,
                          const QTextFormat& format) override;

private:
    explicit RowDocumentLayout(QTextDocument* document);
    void layOut();
    // Lays out what changed since the last layout; nothing when nothing did.
    void ensureLaidOut() const;

    QSizeF size_;
    bool stale_ = true;
    int passes_ = 0;
};

} // namespace velmorin
