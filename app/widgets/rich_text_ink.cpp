#include "app/widgets/rich_text_ink.hpp"

#include <QEvent>
#include <QLabel>

namespace velmorin::RichTextInk {
namespace {

class LinkRelayout : public QObject {
public:
    explicit LinkRelayout(QLabel& label) : QObject(&label), label_(label) { label.installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &label_ && event->type() == QEvent::PaletteChange) {
            // Once every widget has its new palette; the same text again is no change to a label.
            QMetaObject::invokeMethod(this, [this] {
                const QString text = label_.text();
                label_.clear();
                label_.setText(text);
            }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    QLabel& label_;
};

} // namespace

void follow(QLabel& label) { new LinkRelayout(label); }

} // namespace velmorin::RichTextInk
