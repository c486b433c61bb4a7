/*
 * Switches a sheet's default buttons off and later back on, keeping their former state in a child
 * object of the sheet itself. That object's presence is also the waiting mark: quieten adds it,
 * waitsForMember looks for it, and wake restores the buttons and deletes it.
 */
#include "app/frame/quiet_sheet.hpp"

#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include <vector>

namespace velmorin::QuietSheet {
namespace {

// What each button answered before the sheet was quietened, to give back when the member comes.
class TakenDefaults : public QObject {
public:
    static constexpr const char* name = "velmorinTakenDefaults";
    explicit TakenDefaults(QWidget& sheet) : QObject(&sheet) { setObjectName(QLatin1String(name)); }

    struct Button {
        QPointer<QPushButton> button;
        bool isDefault;
        bool autoDefault;
    };
    std::vector<Button> buttons;
};

TakenDefaults* takenFrom(const QWidget& sheet) {
    // Found by object name, since without Q_OBJECT the class can't be searched for by its own
    // type; the cast relies on no other direct child bearing that name.
    return static_cast<TakenDefaults*>(
        sheet.findChild<QObject*>(QLatin1String(TakenDefaults::name), Qt::FindDirectChildrenOnly));
}

} // namespace

void quieten(QWidget& sheet) {
    TakenDefaults* taken = takenFrom(sheet);
    if (taken == nullptr) {
        taken = new TakenDefaults(sheet);
    }
    for (QPushButton* button : sheet.findChildren<QPushButton*>()) {
        // Buttons in a window of their own under the sheet are left alone. Those already off are
        // skipped too, so a second call doesn't record them as off.
        if (button->window() != &sheet || (!button->isDefault() && !button->autoDefault())) {
            continue;
        }
        taken->buttons.push_back({button, button->isDefault(), button->autoDefault()});
        button->setDefault(false);
        button->setAutoDefault(false);
    }
}

bool waitsForMember(const QWidget& sheet) {
    return takenFrom(sheet) != nullptr;
}

void wake(QWidget& sheet) {
    TakenDefaults* taken = takenFrom(sheet);
    if (taken == nullptr) {
        return;
    }
    // Auto-default first: a default given back after it stays the one default.
    for (const TakenDefaults::Button& was : taken->buttons) {
        // A button deleted while the sheet waited reads as null here.
        if (was.button) {
            was.button->setAutoDefault(was.autoDefault);
        }
    }
    for (const TakenDefaults::Button& was : taken->buttons) {
        if (was.button && was.isDefault) {
            was.button->setDefault(true);
        }
    }
    delete taken;
}

} // namespace velmorin::QuietSheet
