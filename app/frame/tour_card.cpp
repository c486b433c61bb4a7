/*
 * Turns one tour step into a card and keeps a rounded highlight behind the control that the step
 * points at. The rules for wording and matching hold no state; the card reads its step once, while
 * it is built, and its buttons only call the session's tour controls. The highlight is driven from
 * outside through follow(), which decides whether it is lit, and between those calls it tracks its
 * control's moves and sizes through an event filter.
 */
#include "app/frame/tour_card.hpp"

#include "app/appearance/theme.hpp"
#include "app/widgets/colour/palette_rules.hpp"
#include "app/widgets/sheets/sheet_look.hpp"
#include "app/widgets/sizes/text_styles.hpp"
#include "app/widgets/text/sentence_label.hpp"
#include "clientkit/session/session_controls.hpp"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace velmorin {

// The index counts from zero: index 0 of 5 reads "1 of 5", and index 4 reads "5 of 5", the step
// isLast() accepts.
QString TourRules::counter(int64_t index, int64_t count) {
    return QString::number(index + 1) + QStringLiteral(" of ") + QString::number(count);
}

Sentence TourRules::sentence(const std::vector<AppWords>& words, const std::string& sent) {
    if (words.empty()) {
        // A step without its pieces: all of it may be the server's.
        return Sentence::outside(sent);
    }
    Sentence made;
    for (const AppWords& piece : words) {
        // Each piece keeps its own mark, so outside text never merges into the client's words.
        made += piece.outside ? Sentence::outside(piece.text) : Sentence::words(piece.text);
    }
    return made;
}

// With "app:x" current, both the control "app:x" and the control "apps" light up; with no current
// target nothing does.
bool TourRules::highlights(const std::string& id, const std::optional<std::string>& current) {
    return current && (*current == id || (id == "apps" && current->starts_with("app:")));
}

TourCard::TourCard(SessionControls& tour, const TourStep& step, int64_t index, int64_t count, QWidget* parent)
    : QWidget(parent) {
    setObjectName("tourCard");
    // The card paints its own base under its words, whatever surface (a skin's) lies around it: they
    // are text on that base, and the secondary ones fade towards it.
    PaletteRules::role(*this, QPalette::WindowText,
                       [](const QPalette& around) { return around.color(QPalette::Text); });
    PaletteRules::role(*this, QPalette::Window,
                       [](const QPalette& around) { return around.color(QPalette::Base); });
    auto* outer = new QVBoxLayout(this);
    // The 8, 6 and 8 match the strip paintEvent() leaves unpainted at the left, top and right; the
    // 10 is the padding inside the card. Change both together.
    outer->setContentsMargins(8 + 10, 6 + 10, 8 + 10, 10);
    outer->setSpacing(4);
    auto addText = [&](const Sentence& text, int lines, TextRole style, bool dim, const char* name) {
        auto* label = new SentenceLabel;
        label->setObjectName(name);
        label->setMostLines(lines);
        label->setSentence(text);
        TextStyles::give(*label, style);
        if (dim) {
            label->setForegroundRole(QPalette::PlaceholderText);
        }
        outer->addWidget(label);
    };
    addText(Sentence::words(TourRules::counter(index, count).toStdString()), 1, TextRole::caption2, true,
            "tourCounter");
    addText(TourRules::sentence(step.titleWords, step.title), 2, TextRole::headline, false, "tourTitle");
    addText(TourRules::sentence(step.textWords, step.text), 4, TextRole::callout, true, "tourText");
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 4, 0, 0);
    auto* skip = new QPushButton(QStringLiteral("Skip Tour"));
    skip->setObjectName("skipTour");
    skip->setFlat(true);
    auto* next =
        new QPushButton(TourRules::isLast(index, count) ? QStringLiteral("Done") : QStringLiteral("Next"));
    next->setObjectName("nextStep");
    next->setDefault(true);
    buttons->addWidget(skip);
    buttons->addStretch();
    buttons->addWidget(next);
    outer->addLayout(buttons);
    // The tour is held by reference, so it must outlive the card.
    connect(skip, &QPushButton::clicked, this, [&tour] { tour.endTour(); });
    // "Done" differs from "Next" in its label only: the last step also goes through
    // nextTourStep().
    connect(next, &QPushButton::clicked, this, [&tour] { tour.nextTourStep(); });
    // Return presses "Next" (or "Done") while the card is in the focused window.
    for (const auto key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* shortcut = new QShortcut(QKeySequence(key), this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, next, &QPushButton::click);
    }
}

void TourCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect()).adjusted(8, 6, -8, 0);
    QPainterPath shape;
    // Half of the 2-wide outline falls outside its path, so the path is drawn in by 1 to keep the
    // stroke whole.
    shape.addRoundedRect(card.adjusted(1, 1, -1, -1), 8, 8);
    painter.fillPath(shape, palette().color(QPalette::Base));
    painter.setPen(QPen(Theme::accent(), 2));
    painter.drawPath(shape);
}

// Made a sibling of the control, so both share one coordinate system and can be stacked against
// each other.
TourHighlight::TourHighlight(QWidget* control, std::string id)
    : QWidget(control->parentWidget()), control_(control), id_(std::move(id)) {
    // The highlight reaches past the control, and clicks there must still get to what lies
    // beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    control->installEventFilter(this);
    hide();
}

// Visibility is read only here, so a control shown or hidden later, or a new id, takes effect at
// the next call.
void TourHighlight::follow(const std::optional<std::string>& current) {
    const bool lit = TourRules::highlights(id_, current);
    setVisible(lit && control_ && control_->isVisible());
    if (lit) {
        place();
    }
}

void TourHighlight::place() {
    // The parent owns the highlight, so it can outlive its control; the pointer is null by then.
    if (!control_) {
        return;
    }
    // A 20 by 20 control at (10, 10) gives a 28 by 28 highlight at (6, 6).
    setGeometry(control_->geometry().adjusted(-4, -4, 4, 4));
    stackUnder(control_);
}

bool TourHighlight::eventFilter(QObject* watched, QEvent* event) {
    if (watched == control_ && (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
        place();
    }
    return QWidget::eventFilter(watched, event);
}

void TourHighlight::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 5, 5);
    QColor fill = Theme::accent();
    fill.setAlphaF(0.2F);
    painter.fillPath(shape, fill);
    painter.setPen(QPen(Theme::accent(), 1.5));
    painter.drawPath(shape);
}

} // namespace velmorin
