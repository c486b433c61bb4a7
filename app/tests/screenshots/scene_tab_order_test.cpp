// Every control a member operates in every scene is reached from the keyboard: real Tab presses, sent to
// whatever has the focus, go round the window through each field, button, picker, stepper, slider and
// list, and Shift+Tab goes round the same way back. Light at 1× only: this is about where keys go.
#include "app/frame/keyboard_focus.hpp"
#include "app/tests/app_test_support.hpp"
#include "app/tests/scene_test_support.hpp"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QToolBar>
#include <QToolButton>

#include <set>

namespace velmorin {
namespace {

bool operated(const QWidget& widget) {
    return KeyboardFocus::isTypingField(widget) || qobject_cast<const QAbstractButton*>(&widget) != nullptr ||
           qobject_cast<const QComboBox*>(&widget) != nullptr ||
           qobject_cast<const QAbstractSpinBox*>(&widget) != nullptr ||
           qobject_cast<const QAbstractSlider*>(&widget) != nullptr ||
           qobject_cast<const QAbstractItemView*>(&widget) != nullptr;
}

template <typename Kind> const Kind* within(const QWidget& widget, const QWidget& scene) {
    for (const QWidget* at = widget.parentWidget(); at != nullptr && at != &scene; at = at->parentWidget()) {
        if (const auto* found = qobject_cast<const Kind*>(at)) {
            return found;
        }
    }
    return nullptr;
}

// A toolbar's action is reached the desktop's way, through its menu item or its shortcut.
bool inMenuOrShortcut(const QAction& action) {
    const QList<QObject*> places = action.associatedObjects();
    return !action.shortcut().isEmpty() ||
           std::any_of(places.begin(), places.end(), [](const QObject* place) {
               return qobject_cast<const QMenu*>(place) != nullptr ||
                      qobject_cast<const QMenuBar*>(place) != nullptr;
           });
}

// The controls that are not Tab stops of their own, each with why; anything else a member operates is.
// None when the control must be in the chain, else the reason it need not be.
const char* exemption(const QWidget& widget, const QWidget& scene) {
    if (qobject_cast<const QScrollBar*>(&widget) != nullptr) {
        return "a scroll bar: its view scrolls from the keyboard";
    }
    if (within<QAbstractItemView>(widget, scene) != nullptr) {
        return "a list's own part: the list is the stop";
    }
    if (within<QLineEdit>(widget, scene) != nullptr) {
        return "a field's own button: the field is the stop";
    }
    if (const auto* button = qobject_cast<const QToolButton*>(&widget);
        button != nullptr && within<QToolBar>(widget, scene) != nullptr &&
        button->defaultAction() != nullptr && inMenuOrShortcut(*button->defaultAction())) {
        return "a toolbar's button whose action is in a menu or has a shortcut";
    }
    return nullptr;
}

// The widget that takes the keys for a control: its focus proxy's, at the end of the line.
const QWidget* stop(const QWidget* widget) {
    while (widget->focusProxy() != nullptr) {
        widget = widget->focusProxy();
    }
    return widget;
}

QString named(const QWidget* widget) {
    QString text = testing::describe(widget);
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget);
        button != nullptr && !button->text().isEmpty()) {
        text += " \"" + button->text() + '"';
    } else if (!widget->accessibleName().isEmpty()) {
        text += " \"" + widget->accessibleName() + '"';
    }
    return text;
}

QWidget* focused(QWidget& scene) {
    QWidget* now = QApplication::focusWidget();
    return now != nullptr && now->window() == &scene ? now : scene.focusWidget();
}

// Presses the key on whatever has the focus, once for each Tab stop and once more, and returns where the
// focus went after each press.
std::vector<const QWidget*> walk(QWidget& scene, Qt::Key key, std::size_t presses) {
    std::vector<const QWidget*> path;
    for (std::size_t press = 0; press < presses; ++press) {
        QWidget* from = focused(scene);
        QTest::keyClick(from != nullptr ? from : &scene, key,
                        key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
        path.push_back(focused(scene));
    }
    return path;
}

// What is wrong with one scene's keyboard round, as lines; empty when every control is on it both ways.
QStringList unreached(QWidget& scene) {
    QStringList problems;
    std::vector<const QWidget*> controls;
    std::size_t stops = 0;
    for (const QWidget* widget : scene.findChildren<QWidget*>()) {
        if (widget->isWindow() || widget->window() != &scene || !widget->isVisibleTo(&scene) ||
            !widget->isEnabled()) {
            continue;
        }
        if ((widget->focusPolicy() & Qt::TabFocus) != 0) {
            ++stops;
        }
        if (!operated(*widget) || exemption(*widget, scene) != nullptr) {
            continue;
        }
        if (const auto* button = qobject_cast<const QToolButton*>(widget);
            button != nullptr && within<QToolBar>(*widget, scene) != nullptr &&
            button->defaultAction() != nullptr && (button->focusPolicy() & Qt::TabFocus) == 0) {
            problems << named(widget) + " is a toolbar button whose action is in no menu and has no shortcut";
            continue;
        }
        controls.push_back(stop(widget));
    }
    if (controls.empty()) {
        return problems;
    }
    QApplication::setActiveWindow(&scene);
    if (QWidget* now = focused(scene)) {
        now->clearFocus();
    }
    const std::vector<const QWidget*> forward = walk(scene, Qt::Key_Tab, stops + 1);
    const std::set<const QWidget*> reached(forward.begin(), forward.end());
    // A press that leaves the focus where it was typed a tab or moved inside the control: a trap, unless
    // the window has no other stop to go to.
    const auto stuck = std::adjacent_find(forward.begin(), forward.end());
    if (stuck != forward.end() && *stuck != nullptr && reached.size() > 1) {
        problems << named(*stuck) + " keeps Tab instead of passing it on";
        return problems;
    }
    for (const QWidget* control : controls) {
        if (!reached.contains(control)) {
            problems << named(control) + " is not reached by Tab";
        }
    }
    // Back from where the round ended: the same stops in the opposite order.
    const std::vector<const QWidget*> back = walk(scene, Qt::Key_Backtab, forward.size() - 1);
    for (std::size_t step = 0; step < back.size(); ++step) {
        const QWidget* expected = forward[forward.size() - 2 - step];
        if (back[step] != expected) {
            problems << QStringLiteral("Shift+Tab went to %1 where Tab had come from %2")
                            .arg(back[step] != nullptr ? named(back[step]) : QStringLiteral("nowhere"),
                                 expected != nullptr ? named(expected) : QStringLiteral("nowhere"));
            break;
        }
    }
    return problems;
}

TEST(SceneTabOrder, EveryControlOfEverySceneIsReachedByTabAndShiftTab) {
    testing::SceneWindows scenes;
    scenes.open([](const std::string&) { return true; });
    ASSERT_EQ(scenes.windows.size(), SnapshotScenes::all().size());
    QStringList failures;
    for (const auto& [id, window] : scenes.windows) {
        for (const QString& problem : unreached(*window)) {
            failures << QString::fromStdString(id) + ": " + problem;
        }
    }
    EXPECT_TRUE(failures.isEmpty()) << failures.join('\n').toStdString();
    scenes.windows.clear();
}

} // namespace
} // namespace velmorin
