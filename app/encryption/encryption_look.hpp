#pragma once
// The small pieces of drawing the encryption views share: their fonts beyond the shell's text styles,
// the secondary colour and labels that show outside text as plain text.
#include "app/widgets/text_styles.hpp"

#include <QDialog>
#include <QLabel>

class QVBoxLayout;

namespace velmorin {

// A label of plain text that wraps and always keeps the height its wrapped text needs: layouts ask
// widgets for a height before they know their width, and a wrapped label would otherwise be cut.
class WrappingLabel : public QLabel {
    Q_OBJECT

public:
    explicit WrappingLabel(const QString& text, QWidget* parent = nullptr);

protected:
    void resizeEvent(QResizeEvent* event) override;
};

} // namespace velmorin

namespace velmorin::EncryptionLook {

QFont title2();
QFont subheadline();
// The system's monospaced face at body size.
QFont monospacedBody();
// Ink at the secondary opacity of the widget's own text colour.
void makeSecondary(QWidget& widget);
void setInk(QWidget& widget, const QColor& color);
// A wrapping label of plain text: markup another device chose is shown as typed.
QLabel* wrappingLabel(const QString& text, const QFont& font, QWidget* parent = nullptr);
struct SheetFrame {
    const char* objectName;
    QString title;
    int width;
    int spacing;
    QFont titleFont;
};
// A sheet's fixed width, its column with a 20-point margin all round, and its title as the first line.
QVBoxLayout* sheetColumn(QDialog& sheet, const SheetFrame& frame);
// Takes every item out of a layout; the widgets go later, not now, since the change that empties the
// layout may come from one of them.
void clear(QLayout& layout);
// Lets a label wrap a long word: a break opportunity between the letters of runs without spaces.
QString breakable(const QString& text);

} // namespace velmorin::EncryptionLook
