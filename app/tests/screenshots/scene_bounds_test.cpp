// Every scene's content fits its picture, light and dark (and at 2× where the run sets the scale): no
// control lies wholly or partly outside the scene, no view scrolls sideways, and no view scrolls up and
// down in a scene whose view is not a scrolling one (a scroll bar there means the content was cut, or
// the view was made to scroll where the window has room). A scrolling scene is held to its width too.
#include "app/appearance/appearance_sync.hpp"
#include "app/platform/portal_settings.hpp"
#include "app/tests/app_test_support.hpp"
#include "app/tests/scene_test_support.hpp"

#include "clientkit/appearance/appearance_store.hpp"

#include <QAbstractScrollArea>
#include <QDBusConnection>
#include <QScrollBar>

#include <set>

namespace velmorin {
namespace {

// The scenes whose views scroll up and down by nature: a buddy list longer than its window, the room
// directory's list, and the admin Server pane, whose scroll bar always shows.
const std::set<std::string> scrollingScenes{"33-recovery-reminder", "4-room-directory", "24-admin-server"};


bool insideScrolledContent(const QWidget* widget, const QWidget* scene) {
    for (const QWidget* at = widget->parentWidget(); at != nullptr && at != scene; at = at->parentWidget()) {
        if (const auto* area = qobject_cast<const QAbstractScrollArea*>(at->parentWidget());
            area != nullptr && area->viewport() == at) {
            return true;
        }
    }
    return false;
}

QString describe(const QWidget* widget) {
    const QString name = widget->objectName();
    return QString::fromLatin1(widget->metaObject()->className()) + (name.isEmpty() ? QString() : " \"" + name + '"');
}

// What is wrong with one scene's window, as lines; empty when it fits.
QStringList overflow(const QWidget& scene, bool scrolls) {
    QStringList problems;
    const QRect bounds = scene.rect();
    for (const QWidget* widget : scene.findChildren<QWidget*>()) {
        if (widget->isWindow() || !widget->isVisibleTo(&scene) || widget->size().isEmpty()) {
            continue;
        }
        if (const auto* area = qobject_cast<const QAbstractScrollArea*>(widget); area != nullptr) {
            for (const QScrollBar* bar : {area->verticalScrollBar(), area->horizontalScrollBar()}) {
                const bool shown = bar->isVisibleTo(&scene);
                const bool mayScroll = scrolls && bar == area->verticalScrollBar();
                if (shown && !mayScroll) {
                    problems << describe(area) + " shows a scroll bar over " + QString::number(bar->maximum()) +
                                    " px more";
                } else if (!shown && bar->maximum() > 0 && !mayScroll) {
                    problems << describe(area) + " cuts " + QString::number(bar->maximum()) + " px of its content";
                }
            }
        }
        if (insideScrolledContent(widget, &scene)) {
            continue;
        }
        const QRect at(widget->mapTo(&scene, QPoint(0, 0)), widget->size());
        if (!bounds.contains(at)) {
            problems << describe(widget) + QStringLiteral(" at %1,%2 %3×%4 runs past the scene")
                                               .arg(at.x()).arg(at.y()).arg(at.width()).arg(at.height());
        }
    }
    return problems;
}

class SceneBounds : public ::testing::TestWithParam<AppearanceMode> {
protected:
    void TearDown() override { QApplication::setPalette(QApplication::style()->standardPalette()); }
};

TEST_P(SceneBounds, EveryScenesContentFitsItsPicture) {
    testing::SceneWindows scenes;
    AppearanceStore store(*scenes.defaults);
    PortalSettings portal(QDBusConnection(QStringLiteral("no bus at all")));
    ASSERT_NE(AppearanceSync::start({"velmorin"}, store, portal), nullptr);
    store.choose(GetParam());
    scenes.open([](const std::string&) { return true; });
    // As the pictures are taken: after the views have settled.
    QTest::qWait(600);
    QStringList failures;
    for (const auto& [id, window] : scenes.windows) {
        window->layout()->activate();
        for (const QString& problem : overflow(*window, scrollingScenes.contains(id))) {
            failures << QString::fromStdString(id) + ": " + problem;
        }
    }
    EXPECT_TRUE(failures.isEmpty()) << failures.join('\n').toStdString();
    scenes.windows.clear();
}

INSTANTIATE_TEST_SUITE_P(LightAndDark, SceneBounds, ::testing::Values(AppearanceMode::light, AppearanceMode::dark),
                         [](const auto& mode) { return std::string(mode.param == AppearanceMode::dark ? "dark" : "light"); });

} // namespace
} // namespace velmorin
