#include "app/admin/admin_look.hpp"

#include "app/appearance/theme.hpp"
#include "app/encryption/encryption_look.hpp"
#include "app/widgets/palette_picture.hpp"
#include "app/widgets/symbols.hpp"
#include "app/widgets/text_styles.hpp"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmorin::AdminLook {

QColor destructive(const QPalette& palette) { return Theme::destructive(palette); }
QColor green(const QPalette& palette) { return Theme::green(palette); }
QColor orange(const QPalette& palette) { return Theme::orange(palette); }

namespace {

class InkKeeper : public QObject {
public:
    InkKeeper(QWidget& widget, QPalette::ColorRole role, Ink ink)
        : QObject(&widget), widget_(widget), role_(role), ink_(std::move(ink)) {
        apply();
        widget.installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &widget_ && event->type() == QEvent::ParentChange) {
            watchParent();
            apply();
        } else if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange) {
            // After the widget has taken its new palette, which happens behind this filter.
            QMetaObject::invokeMethod(this, [this] { apply(); }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    // A widget under a style sheet keeps a palette of its own and hears of no change: its parent's
    // palette is where the colours come from, and the parent hears when they change.
    void watchParent() {
        if (parent_ != nullptr) {
            parent_->removeEventFilter(this);
        }
        parent_ = widget_.parentWidget();
        if (parent_ != nullptr) {
            parent_->installEventFilter(this);
        }
    }

    void apply() {
        const QColor wanted = ink_(parent_ != nullptr ? parent_->palette() : QApplication::palette(&widget_));
        // Setting the palette sends another change; it finds the colour already right.
        if (widget_.palette().color(role_) != wanted) {
            // Only this role is the widget's own; every other colour goes on following its parent.
            QPalette inked = widget_.palette();
            inked.setResolveMask(0);
            inked.setColor(role_, wanted);
            widget_.setPalette(inked);
        }
    }

    QWidget& widget_;
    QPointer<QWidget> parent_;
    QPalette::ColorRole role_;
    Ink ink_;
};

} // namespace

void keepInk(QWidget& widget, QPalette::ColorRole role, Ink ink) {
    new InkKeeper(widget, role, std::move(ink));
}

void makeDestructive(QLabel& label) {
    keepInk(label, QPalette::WindowText, &destructive);
    label.setForegroundRole(QPalette::WindowText);
}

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
    small = TextStyles::scaled(small, 0.85);
    label->setFont(small);
    makeSecondary(*label);
    return label;
}

void makeSecondary(QLabel& label) { label.setForegroundRole(QPalette::PlaceholderText); }

void makeColored(QLabel& label, Ink ink) {
    keepInk(label, QPalette::WindowText, std::move(ink));
    label.setForegroundRole(QPalette::WindowText);
}

QLabel* symbol(std::string_view name, Ink ink, int size) {
    auto* label = new QLabel;
    label->setObjectName("statusSymbol");
    // Drawn at twice the density, so that it stays sharp on a 2× screen too.
    PalettePicture::show(*label, [symbol = std::string(name), ink = std::move(ink), size](const QPalette& palette) {
        return Symbols::pixmap(symbol, size, ink(palette), 2.0);
    });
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
