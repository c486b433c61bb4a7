// Every scene's content fits its picture: no control lies wholly or partly outside the scene, and no
// scroll bar shows in a scene whose view is not a scrolling one (a scroll bar there means the content
// was cut, or the view was made to scroll where the window has room).
#include "app/tests/app_test_support.hpp"
#include "app/tests/scene_test_support.hpp"

#include <QAbstractScrollArea>
#include <QScrollBar>

#include <set>

namespace velmorin {
namespace {

// The scenes whose views scroll by nature: a buddy list longer than its window, the room directory's list,
// and the admin Server pane, whose scroll bar always shows.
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
                if (shown && !scrolls) {
                    problems << describe(area) + " shows a scroll bar over " + QString::number(bar->maximum()) +
                                    " px more";
                } else if (!shown && bar->maximum() > 0 && !scrolls) {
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

TEST(SceneBounds, EveryScenesContentFitsItsPicture) {
    testing::SceneWindows scenes;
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
}

} // namespace
} // namespace velmorin
