/*
 * Runs an action on Return or Enter through an event filter that sits on the field.
 */
#include "app/widgets/controls/return_key.hpp"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace velmorin::ReturnKey {
namespace {

class ReturnFilter : public QObject {
public:
    ReturnFilter(QLineEdit& field, std::function<void()> action)
        : QObject(&field), action_(std::move(action)) {
        field.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                action_();
                // True stops the key before the field sees it, so the field emits no returnPressed
                // and the event does not travel on to the parent.
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> action_;
};

} // namespace

void runs(QLineEdit& field, std::function<void()> action) {
    // The field is the filter's parent and deletes it.
    new ReturnFilter(field, std::move(action));
}

} // namespace velmorin::ReturnKey
