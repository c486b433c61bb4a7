#include "app/admin/admin_look.hpp"

#include "app/encryption/encryption_look.hpp"
#include "app/widgets/symbols.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmorin::AdminLook {

QLabel* text(const std::string& text) {
    // Long unbroken names wrap rather than widen the pane.
    auto* label = new WrappingLabel(QString::fromStdString(text));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

QLabel* caption(const std::string& words) {
    QLabel* label = text(words);
    QFont small = label->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    label->setFont(small);
    makeSecondary(*label);
    return label;
}

void makeSecondary(QLabel& label) { label.setForegroundRole(QPalette::PlaceholderText); }

void makeColored(QLabel& label, const QColor& color) {
    QPalette colored = label.palette();
    colored.setColor(QPalette::WindowText, color);
    label.setPalette(colored);
    label.setForegroundRole(QPalette::WindowText);
}

QLabel* symbol(std::string_view name, const QColor& color, int size) {
    auto* label = new QLabel;
    label->setPixmap(Symbols::pixmap(name, size, color, 2.0));
    label->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    label->setFixedWidth(size + 4);
    return label;
}

namespace {

QWidget* toolbar(std::function<void()> refresh) {
    auto* bar = new QWidget;
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 4, 8, 4);
    row->addStretch(1);
    auto* button = new QToolButton;
    button->setObjectName("refresh");
    button->setIcon(Symbols::icon("arrow.clockwise", bar->palette().color(QPalette::ButtonText)));
    button->setToolTip(QStringLiteral("Refresh"));
    button->setAccessibleName(QStringLiteral("Refresh"));
    button->setAutoRaise(true);
    QObject::connect(button, &QToolButton::clicked, bar, [refresh] { refresh(); });
    row->addWidget(button);
    return bar;
}

} // namespace

QVBoxLayout* paneColumn(QWidget& pane, std::function<void()> refresh) {
    auto* outer = new QVBoxLayout(&pane);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(toolbar(std::move(refresh)));
    return outer;
}

QLabel* failure() {
    QLabel* label = text({});
    label->setObjectName("failure");
    label->setAlignment(Qt::AlignCenter);
    makeSecondary(*label);
    return label;
}

} // namespace velmorin::AdminLook
