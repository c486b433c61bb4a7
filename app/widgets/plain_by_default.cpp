#include "app/widgets/plain_by_default.hpp"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QTextDocument>

namespace velmorin::PlainByDefault {

namespace {

constexpr const char* richTextAllowed = "velmorinRichTextAllowed";
constexpr const char* filterName = "plainByDefault";

bool allowed(const QLabel& label) { return label.property(richTextAllowed).toBool(); }

// Sees every event of the application: a polish of a label is all it acts on, so it looks at the type first.
class PlainLabels : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Polish) {
            if (auto* label = qobject_cast<QLabel*>(watched); label != nullptr && !allowed(*label)) {
                label->setTextFormat(Qt::PlainText);
            }
        }
        return false;
    }
};

} // namespace

void install(QApplication& application) {
    if (application.findChild<QObject*>(QLatin1String(filterName), Qt::FindDirectChildrenOnly) == nullptr) {
        auto* filter = new PlainLabels(&application);
        filter->setObjectName(QLatin1String(filterName));
        application.installEventFilter(filter);
    }
}

void allowRichText(QLabel& label) {
    label.setProperty(richTextAllowed, true);
    label.setTextFormat(Qt::RichText);
}

bool drawsMarkup(const QLabel& label) {
    switch (label.textFormat()) {
    case Qt::PlainText:
        return false;
    case Qt::RichText:
    case Qt::MarkdownText:
        return true;
    case Qt::AutoText:
        return Qt::mightBeRichText(label.text());
    }
    return true;
}

} // namespace velmorin::PlainByDefault
