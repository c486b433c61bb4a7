#include "app/widgets/failure_line.hpp"

#include "app/widgets/plain_by_default.hpp"
#include "app/widgets/wrapping_label.hpp"

#include <QLabel>

namespace velmorin::FailureLine {

void show(QLabel& line, const QString& failure, Visibility visibility) {
    PlainByDefault::setCutText(line, failure, OutsideText::Shape::paragraph, bounds);
    // A long word wraps inside itself, within the same few lines.
    if (auto* wrapping = qobject_cast<WrappingLabel*>(&line)) {
        wrapping->setMostLines(bounds.lines);
    }
    // Only a cut line has a tooltip: one that shows whole would say it twice.
    const std::vector<OutsideText::Part> parts = PlainByDefault::sentText(line).parts;
    const bool cut = !parts.empty() && parts.back().changed && parts.back().shown == QString(QChar(0x2026));
    line.setToolTip(cut ? failure : QString());
    if (visibility == Visibility::follows) {
        line.setVisible(!failure.isEmpty());
    }
}

void show(QLabel& line, const std::optional<std::string>& failure, Visibility visibility) {
    show(line, failure ? QString::fromStdString(*failure) : QString(), visibility);
}

} // namespace velmorin::FailureLine
