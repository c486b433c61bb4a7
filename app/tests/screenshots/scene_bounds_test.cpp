// Every scene's content fits its picture, light, dark and under a skin (and at 2× where the run sets
// the scale): no control lies wholly or partly outside the scene, no view scrolls sideways, and no view
// scrolls up and down but the few lists that are longer than their window by nature (a scroll bar with
// more behind it means the content was cut, or the view was made to scroll where the window has room).
// A view whose scroll bar always shows is held to having nothing behind it.
#include "app/appearance/appearance_sync.hpp"
#include "app/appearance/look.hpp"
#include "app/platform/portal_settings.hpp"
#include "app/tests/app_test_support.hpp"
#include "app/tests/sample_skin.hpp"
#include "app/tests/scene_test_support.hpp"
#include "app/tests/skin_package.hpp"
#include "clientkit/appearance/appearance_store.hpp"

#include <QAbstractScrollArea>
#include <QDBusConnection>
#include <QDirIterator>
#include <QScrollBar>
#include <QTemporaryDir>

#include <set>

namespace velmorin {
namespace {

// The lists that are longer than their scene by nature, each with its scene: a buddy list longer than
// its window and the room directory's list. They may scroll up and down, and nothing else may.
const std::set<std::pair<std::string, QString>> scrollingLists{{"33-recovery-reminder", "buddyTree"},
                                                               {"4-room-directory", "directoryList"}};

bool insideScrolledContent(const QWidget* widget, const QWidget* scene) {
    for (const QWidget* at = widget->parentWidget(); at != nullptr && at != scene; at = at->parentWidget()) {
        if (const auto* area = qobject_cast<const QAbstractScrollArea*>(at->parentWidget());
            area != nullptr && area->viewport() == at) {
            return true;
        }
    }
    return false;
}

// What is wrong with one scene's window, as lines; empty when it fits.
QStringList overflow(const std::string& id, const QWidget& scene) {
    QStringList problems;
    const QRect bounds = scene.rect();
    for (const QWidget* widget : scene.findChildren<QWidget*>()) {
        if (widget->isWindow() || !widget->isVisibleTo(&scene) || widget->size().isEmpty()) {
            continue;
        }
        if (const auto* area = qobject_cast<const QAbstractScrollArea*>(widget); area != nullptr) {
            for (const QScrollBar* bar : {area->verticalScrollBar(), area->horizontalScrollBar()}) {
                const bool shown = bar->isVisibleTo(&scene);
                const bool mayScroll =
                    bar == area->verticalScrollBar() && scrollingLists.contains({id, area->objectName()});
                const bool alwaysShown = (bar == area->verticalScrollBar()
                                              ? area->verticalScrollBarPolicy()
                                              : area->horizontalScrollBarPolicy()) == Qt::ScrollBarAlwaysOn;
                if (shown && !mayScroll && (!alwaysShown || bar->maximum() > 0)) {
                    problems << testing::describe(area) + " shows a scroll bar over " +
                                    QString::number(bar->maximum()) + " px more";
                } else if (!shown && bar->maximum() > 0 && !mayScroll) {
                    problems << testing::describe(area) + " cuts " + QString::number(bar->maximum()) +
                                    " px of its content";
                }
            }
        }
        if (insideScrolledContent(widget, &scene)) {
            continue;
        }
        const QRect at(widget->mapTo(&scene, QPoint(0, 0)), widget->size());
        if (!bounds.contains(at)) {
            problems << testing::describe(widget) + QStringLiteral(" at %1,%2 %3×%4 runs past the scene")
                                                        .arg(at.x())
                                                        .arg(at.y())
                                                        .arg(at.width())
                                                        .arg(at.height());
        }
    }
    return problems;
}

// How a run dresses the scenes: the light or dark of the neutral look, or a skin with fonts and frames
// of its own, installed from its package as screenshot mode installs one.
enum class Dressing { light, dark, skinned };

// The sample skin zipped into a package by the zip tool.
QString skinPackage(const QTemporaryDir& folder) {
    const QString root = folder.filePath(QStringLiteral("skin"));
    return testing::skinPackage(root, testing::sampleskin::write(root),
                                folder.filePath(QStringLiteral("sample.velskin")));
}

class SceneBounds : public ::testing::TestWithParam<Dressing> {
protected:
    void TearDown() override {
        QApplication::setPalette(QApplication::style()->standardPalette());
        LookSource::shared().setLook(before);
    }

    QTemporaryDir folder;
    Look before = LookSource::shared().look();
};

TEST_P(SceneBounds, EveryScenesContentFitsItsPicture) {
    std::vector<std::string> arguments{"velmorin"};
    if (GetParam() == Dressing::skinned) {
        arguments.insert(arguments.end(), {"--skin", skinPackage(folder).toStdString()});
    }
    testing::SceneWindows scenes(arguments);
    AppearanceStore store(*scenes.defaults);
    QObject looks;
    publishLooks(store, &looks);
    ASSERT_EQ(GetParam() == Dressing::skinned, LookSource::shared().look().skin != nullptr);
    PortalSettings portal(QDBusConnection(QStringLiteral("no bus at all")));
    ASSERT_NE(AppearanceSync::start({"velmorin"}, store, portal), nullptr);
    store.choose(GetParam() == Dressing::dark ? AppearanceMode::dark : AppearanceMode::light);
    scenes.open([](const std::string&) { return true; });
    // As the pictures are taken: after the views have settled.
    QTest::qWait(600);
    QStringList failures;
    for (const auto& [id, window] : scenes.windows) {
        window->layout()->activate();
        for (const QString& problem : overflow(id, *window)) {
            failures << QString::fromStdString(id) + ": " + problem;
        }
    }
    EXPECT_TRUE(failures.isEmpty()) << failures.join('\n').toStdString();
    scenes.windows.clear();
}

INSTANTIATE_TEST_SUITE_P(LightDarkAndSkinned, SceneBounds,
                         ::testing::Values(Dressing::light, Dressing::dark, Dressing::skinned),
                         [](const auto& dressing) {
                             return std::string(dressing.param == Dressing::light  ? "light"
                                                : dressing.param == Dressing::dark ? "dark"
                                                                                   : "skinned");
                         });

} // namespace
} // namespace velmorin
