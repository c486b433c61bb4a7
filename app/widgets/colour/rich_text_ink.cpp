#include "app/widgets/colour/rich_text_ink.hpp"

#include <QEvent>
#include <QLabel>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <utility>
#include <vector>

namespace velmorin::RichTextInk {
namespace {

// The label's laid-out text (the document its text control keeps) with every link in `ink`.
void inkLinks(QLabel& label, const QColor& ink) {
    auto* document = label.findChild<QTextDocument*>();
    if (document == nullptr) {
        return;
    }
    // The places first: giving a format joins and splits the fragments being walked.
    std::vector<std::pair<int, int>> links;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto at = block.begin(); !at.atEnd(); ++at) {
            const QTextFragment fragment = at.fragment();
            if (fragment.isValid() && fragment.charFormat().isAnchor() &&
                fragment.charFormat().foreground().color() != ink) {
                links.emplace_back(fragment.position(), fragment.position() + fragment.length());
            }
        }
    }
    QTextCharFormat inked;
    inked.setForeground(ink);
    for (const auto& [from, to] : links) {
        QTextCursor cursor(document);
        cursor.setPosition(from);
        cursor.setPosition(to, QTextCursor::KeepAnchor);
        cursor.mergeCharFormat(inked);
    }
}

class LinkInk : public QObject {
public:
    explicit LinkInk(QLabel& label) : QObject(&label), label_(label) { label.installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &label_ && event->type() == QEvent::Paint) {
            // Taken as it is painted. A new text is laid out in the application's colour again while
            // the label paints it, so it is looked at once more after the paint: a link given its ink
            // then has the label painted again.
            inkLinks(label_, label_.palette().color(QPalette::Link));
            QMetaObject::invokeMethod(
                this, [this] { inkLinks(label_, label_.palette().color(QPalette::Link)); },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    QLabel& label_;
};

} // namespace

void follow(QLabel& label) {
    new LinkInk(label);
}

} // namespace velmorin::RichTextInk
