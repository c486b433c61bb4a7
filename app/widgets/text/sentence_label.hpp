#pragma once
// A label of one line holding a sentence of the app's words with outside text among them ("Ada invited
// you"): at its natural width while there is room for it, and where there isn't, each outside piece is
// cut on its own (OutsideTextItems::fittedSentence), so that however narrow the place and however long
// the names, the app's words show whole and in order (on a few wrapped lines, for a paragraph). What it
// holds, for a copy and for what reads it out, is the sentence as sent. Cut, and with no tooltip of its
// own, it shows the whole sentence as its tooltip.
#include "app/widgets/text/outside_text.hpp"

#include <QLabel>
#include <QTextLayout>

#include <vector>

namespace velmorin {

class SentenceLabel : public QLabel {
    Q_OBJECT

public:
    explicit SentenceLabel(QWidget* parent = nullptr);

    // `bold` says which pieces, by their place in the sentence, are drawn in bold (a name that leads).
    void setSentence(Sentence sentence, std::vector<std::size_t> bold = {});
    // Wraps to at most this many lines, each outside piece cut so that the sentence fits them
    // (OutsideTextItems::fittedSentence): a card's paragraph whose words must all show. One by default.
    void setMostLines(int lines);
    // As many lines as the sentence needs, for a line whose length nothing limits (a banner's name): up
    // to a paragraph's lines, past which only a hostile name goes, and is cut.
    static constexpr int everyLine = OutsideText::paragraphBounds.lines;
    // What it draws at its width now.
    QString drawnText() const;

    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

    // As narrow as the words whole, each outside piece its first characters and an ellipsis.
    QSize minimumSizeHint() const override;
    // A long name asks for a few words' width, not its own, which would widen the window past the screen.
    QSize sizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<QFontMetrics> pieceMetrics() const;
    QFont pieceFont(std::size_t piece) const;
    QStringList drawnPieces() const;
    // The sentence's pieces as they show on its most lines at `width`.
    QStringList wrappedFit(int width) const;
    // The pieces laid out on the most lines at `width`, the bold ones in bold; gives back their height.
    int layOutPieces(QTextLayout& layout, const QStringList& pieces, int width) const;

    Sentence sentence_;
    std::vector<std::size_t> bold_;
    int mostLines_ = 1;
};

} // namespace velmorin
