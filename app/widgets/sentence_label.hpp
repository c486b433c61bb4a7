#pragma once
// A label of one line holding a sentence of the app's words with outside text among them ("Ada invited
// you"): at its natural width while there is room for it, and where there isn't, each outside piece is
// cut on its own (OutsideTextItems::fittedSentence), so that however narrow the place and however long
// the names, the app's words show whole and in order. What it holds, for a copy and for what reads it
// out, is the sentence as sent.
#include "app/widgets/outside_text.hpp"

#include <QLabel>

namespace velmorin {

class SentenceLabel : public QLabel {
    Q_OBJECT

public:
    explicit SentenceLabel(QWidget* parent = nullptr);

    void setSentence(OutsideText::Sentence sentence);
    // What it draws at its width now.
    QString drawnText() const;

    // As narrow as the words whole, each outside piece an ellipsis.
    QSize minimumSizeHint() const override;
    // A long name asks for a few words' width, not its own, which would widen the window past the screen.
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    OutsideText::Sentence sentence_;
};

} // namespace velmorin
