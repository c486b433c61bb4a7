// Switching the running application between light and dark with windows open: every toolbar symbol,
// check box outline and secondary text reads on its background afterwards, measured on the pixels the
// windows draw (a contrast ratio of at least 3:1), each time the appearance turns.
#include "app/appearance/appearance_sync.hpp"
#include "app/platform/portal_settings.hpp"
#include "app/tests/app_test_support.hpp"
#include "app/tests/scene_test_support.hpp"
#include "clientkit/appearance/appearance_store.hpp"

#include <QCheckBox>
#include <QDBusConnection>
#include <QLabel>
#include <QStyleOptionButton>
#include <QToolBar>
#include <QToolButton>

#include <cmath>
#include <functional>
#include <map>

namespace velmorin {
namespace {

using testing::contrast;

QColor mostCommon(const std::vector<QRgb>& pixels) {
    std::map<QRgb, int> counts;
    for (const QRgb pixel : pixels) {
        ++counts[pixel];
    }
    const auto most = std::max_element(counts.begin(), counts.end(),
                                       [](const auto& a, const auto& b) { return a.second < b.second; });
    return most == counts.end() ? QColor() : QColor(most->first);
}

double strongest(const std::vector<QRgb>& pixels, const QColor& background) {
    double best = 1;
    for (const QRgb pixel : pixels) {
        best = std::max(best, contrast(QColor(pixel), background));
    }
    return best;
}

// What is measured: the ink inside `area` of a widget's own picture against the commonest colour of
// `around` (the area itself when none is given: a label's text against the label's ground).
struct Place {
    QString what;
    const QWidget* widget;
    QRect area;
    std::optional<QRect> around;
};

// The widget as it is drawn, on the window colour of its surroundings.
QImage pictureOf(const QWidget& widget) {
    QImage picture(widget.size(), QImage::Format_ARGB32);
    picture.fill(widget.palette().color(QPalette::Window));
    QPainter painter(&picture);
    painter.drawPixmap(0, 0, const_cast<QWidget&>(widget).grab());
    return picture;
}

double measure(const Place& place) {
    const QImage picture = pictureOf(*place.widget);
    std::vector<QRgb> inside;
    std::vector<QRgb> ground;
    const QRect area = place.area.intersected(picture.rect());
    const QRect around = place.around.value_or(area).intersected(picture.rect());
    for (int y = around.top(); y <= around.bottom(); ++y) {
        for (int x = around.left(); x <= around.right(); ++x) {
            const QPoint point(x, y);
            if (place.around && area.contains(point)) {
                continue;
            }
            ground.push_back(picture.pixel(point));
        }
    }
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            inside.push_back(picture.pixel(x, y));
        }
    }
    return strongest(inside, mostCommon(ground));
}

// The symbol's part of a tool button: above its title, or before it.
QRect symbolBand(const QToolButton& button) {
    const QSize icon = button.iconSize();
    switch (button.toolButtonStyle()) {
    case Qt::ToolButtonTextUnderIcon:
        return {(button.width() - icon.width()) / 2 - 2, 0, icon.width() + 4, icon.height() + 5};
    case Qt::ToolButtonTextBesideIcon:
        return {0, 0, icon.width() + 3, button.height()};
    default:
        return button.rect();
    }
}

std::vector<Place> places(const QWidget& scene) {
    std::vector<Place> found;
    for (const QToolButton* button : scene.findChildren<QToolButton*>()) {
        const QWidget* bar = button->parentWidget();
        if (button->isVisibleTo(&scene) && !button->icon().isNull() &&
            (qobject_cast<const QToolBar*>(bar) != nullptr || bar->inherits("velmorin::RoomToolbar"))) {
            found.push_back({"symbol of " + button->toolTip(), button, symbolBand(*button), std::nullopt});
        }
    }
    for (const QCheckBox* box : scene.findChildren<QCheckBox*>()) {
        // A control that can't be used may well be faint.
        if (!box->isVisibleTo(&scene) || !box->isEnabled()) {
            continue;
        }
        QStyleOptionButton option;
        option.initFrom(box);
        const QRect indicator = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
        // The outline only: the box's edge against what lies just outside it.
        found.push_back({"outline of " + box->text(), box, indicator, indicator.adjusted(-3, -3, 3, 3)});
    }
    return found;
}

const std::map<std::string, std::vector<QString>> namedTexts{
    {"17-privacy", {"#10666"}},
    {"10c-settings-chat-logs", {"logFolder", "This server doesn't keep history."}},
    {"9-reconnecting", {"reconnectTitle", "reconnectDetail"}},
    {"7-certificate-changed", {"Fingerprint (SHA-256)", "Previously trusted"}},
};

const QLabel* namedLabel(const QWidget& scene, const QString& name) {
    for (const QLabel* label : scene.findChildren<QLabel*>()) {
        if (label->isVisibleTo(&scene) && (label->objectName() == name || label->text() == name)) {
            return label;
        }
    }
    return nullptr;
}

class LiveDarkSwitch : public ::testing::Test {
protected:
    void TearDown() override {
        scenes.windows.clear();
        store.reset();
        QApplication::setPalette(QApplication::style()->standardPalette());
    }

    void open(const std::vector<std::string>& ids) {
        scenes.open([&ids](const std::string& id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); });
        for (const auto& [id, window] : scenes.windows) {
            // On the (off-screen) display, so that the pointer can come over its controls.
            window->hide();
            window->setAttribute(Qt::WA_DontShowOnScreen, false);
            window->move(0, 0);
            window->show();
        }
    }

    // Every place of every open window that reads at less than 3:1, in words.
    QStringList faint(const QString& appearance) {
        QStringList problems;
        for (const auto& [id, window] : scenes.windows) {
            window->layout()->activate();
            std::vector<Place> all = places(*window);
            if (const auto texts = namedTexts.find(id); texts != namedTexts.end()) {
                for (const QString& name : texts->second) {
                    const QLabel* label = namedLabel(*window, name);
                    if (label == nullptr) {
                        problems << QString::fromStdString(id) + ": no label " + name;
                        continue;
                    }
                    all.push_back({name, label, label->contentsRect(), std::nullopt});
                }
            }
            // A button under the pointer draws a face of its own behind its symbol.
            if (auto* info = window->findChild<QToolButton*>(QStringLiteral("infoButton")); info != nullptr) {
                window->raise();
                QTest::mouseMove(info, info->rect().center());
                QTest::qWait(50);
                const Place hovered{"hovered (i)", info, symbolBand(*info), std::nullopt};
                if (const double ratio = measure(hovered); !info->underMouse() || ratio < 3) {
                    problems << QStringLiteral("%1 %2: the hovered (i) reads at %3:1 (under the pointer: %4)")
                                    .arg(appearance, QString::fromStdString(id)).arg(ratio, 0, 'f', 2)
                                    .arg(info->underMouse());
                }
                QTest::mouseMove(window.get(), QPoint(1, 1));
            }
            for (const Place& place : all) {
                const double ratio = measure(place);
                if (ratio < 3) {
                    problems << QStringLiteral("%1 %2: %3 reads at %4:1")
                                    .arg(appearance, QString::fromStdString(id), place.what)
                                    .arg(ratio, 0, 'f', 2);
                }
            }
        }
        return problems;
    }

    testing::SceneWindows scenes;
    std::unique_ptr<AppearanceStore> store = std::make_unique<AppearanceStore>(*scenes.defaults);
};

TEST_F(LiveDarkSwitch, SymbolsOutlinesAndSecondaryTextsReadAfterEveryTurn) {
    PortalSettings portal(QDBusConnection(QStringLiteral("no bus at all")));
    ASSERT_NE(AppearanceSync::start({"velmorin"}, *store, portal), nullptr);
    store->choose(AppearanceMode::light);
    open({"10-settings", "5-chat-room", "17-privacy", "10c-settings-chat-logs", "9-reconnecting",
          "7-certificate-changed", "10b-settings-sounds", "3-instant-message"});
    ASSERT_EQ(scenes.windows.size(), 8U);
    QTest::qWait(200);
    EXPECT_TRUE(faint("light").isEmpty()) << faint("light").join('\n').toStdString();

    for (const auto& [mode, name] : {std::pair{AppearanceMode::dark, "dark"}, std::pair{AppearanceMode::light, "light again"}}) {
        store->choose(mode);
        // The windows hear of the application's palette as the event loop turns.
        QTest::qWait(200);
        const QStringList problems = faint(QString::fromLatin1(name));
        EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
    }
}

} // namespace
} // namespace velmorin
