#pragma once
// How wide a text field's text must be to show a text whole. The application's style keeps every field
// at least this wide for its placeholder, in the face it has now, so a prompt is never cut.
#include <QString>

class QFontMetrics;
class QLineEdit;

namespace velmorin {

// The room inside the field's frame that shows `text` whole: the text, the field's margins on each side
// of it, its text margins, the buttons shown inside it and the cursor after the last letter.
int fieldTextWidth(const QLineEdit& field, const QString& text);
// How wide a line of text is drawn: its advance, or further where its last letter's ink runs past it
// (an "X" in many faces), which a field's edge would cut.
int inkedWidth(const QFontMetrics& metrics, const QString& text);

} // namespace velmorin
