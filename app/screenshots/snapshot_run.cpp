// Screenshot mode's run: the sessions and the scenes' windows, off screen, then one capture pass.
#include "app/appearance/appearance_sync.hpp"
#include "app/appearance/colorway_frame.hpp"
#include "app/frame/window_registry.hpp"
#include "app/screenshots/sample_sessions.hpp"
#include "app/screenshots/snapshot_scenes.hpp"
#include "app/screenshots/snapshots.hpp"
#include "app/shell/command_line.hpp"
#include "app/widgets/sizes/face_sizes.hpp"
#include "app/widgets/sizes/least_size.hpp"
#include "app/widgets/text/std_text.hpp"
#include "clientkit/appearance/appearance_store.hpp"
#include "clientkit/session/chat_client.hpp"
#include "clientkit/sounds/sound_board.hpp"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
#include <QPixmap>
#include <QSaveFile>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>

namespace velmorin {
namespace {

// Everything the run makes lives until the process ends.
struct Stage {
    std::unique_ptr<SampleSessions> sessions;
    std::map<SampleSession, std::unique_ptr<WindowRegistry>> registries;
    std::vector<std::pair<std::string, QWidget*>> windows;
    bool allWritten = false;
    bool stopped = false;
};

Stage& stage() {
    static Stage made;
    return made;
}

void say(std::FILE* stream, const QString& line) {
    std::fputs((line + '\n').toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

// Writes one picture whole or not at all; the reason when it fails.
std::optional<QString> write(const QImage& picture, const QString& path) {
    if (picture.isNull()) {
        return QStringLiteral("nothing was drawn");
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return file.errorString();
    }
    QImageWriter writer(&file, "png");
    if (!writer.write(picture)) {
        file.cancelWriting();
        return writer.errorString();
    }
    if (!file.commit()) {
        return file.errorString();
    }
    return std::nullopt;
}

void capture(const QString& directory, bool folderMade) {
    if (stage().stopped) {
        return;
    }
    bool allWritten = true;
    for (const auto& [id, window] : stage().windows) {
        const QString name = qs(id);
        const QString path = QDir(directory).filePath(name + ".png");
        std::optional<QString> problem;
        if (!folderMade) {
            problem = QStringLiteral("the folder %1 couldn't be made").arg(directory);
        } else {
            window->layout()->activate();
            problem = write(window->grab().toImage(), path);
        }
        if (problem) {
            allWritten = false;
            say(stderr, QStringLiteral("couldn't write %1: %2").arg(name, *problem));
        } else {
            say(stdout, QStringLiteral("wrote ") + path);
        }
    }
    stage().allWritten = allWritten;
    QCoreApplication::exit(allWritten ? 0 : 1);
}

} // namespace

int Snapshots::stop() {
    stage().stopped = true;
    return stage().allWritten ? 0 : 1;
}

QWidget* Snapshots::sceneWindow(const SnapshotScene& scene, QWidget* view) {
    auto* window = new QWidget(nullptr, Qt::FramelessWindowHint);
    window->setAttribute(Qt::WA_DontShowOnScreen);
    window->setObjectName(qs(scene.id));
    // As wide as the scene in the looks' own face, and wider under a skin's larger one, as the sheet or
    // pane it shows then is; never narrower than the scene, whose windows keep their least widths, nor
    // than what the window shows needs in the state the scene puts it in, as a window opens on screen.
    const QSize wanted(std::max(scene.size.width(), FaceSizes::width(*window, scene.size.width())),
                       scene.size.height());
    window->setAutoFillBackground(scene.backing);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new ColorwayFrame(view));
    window->resize(wanted);
    LeastSize::atLeast(*window, wanted);
    window->move(-20000, -20000);
    window->show();
    return window;
}

void Snapshots::run(const QString& directory, UserDefaults& defaults,
                    const std::vector<std::string>& arguments) {
    SoundBoard::enabled = false;
    AppearanceStore& look = AppearanceStore::shared();
    const std::span<const std::string> options = CommandLine::optionsPart(arguments);
    look.setSystemDark(std::ranges::find(options, "--dark") != options.end());
    // The rule the application follows: what the look forces, else the command line's choice.
    QApplication::setPalette(AppearanceSync::palette(
        AppearanceSync::drawsDark(look.forcedDark(), look.systemDark()), QApplication::palette()));
    const bool folderMade = QDir().mkpath(directory) && QFileInfo(directory).isDir();

    Stage& made = stage();
    made.sessions = std::make_unique<SampleSessions>(defaults);
    for (const SnapshotScene& scene : SnapshotScenes::all()) {
        ChatClient* session = nullptr;
        WindowRegistry* registry = nullptr;
        if (scene.session) {
            session = &(*made.sessions)[*scene.session];
            auto& slot = made.registries[*scene.session];
            if (!slot) {
                slot = std::make_unique<WindowRegistry>(*session, defaults);
            }
            registry = slot.get();
        }
        SceneSetting setting{.session = session, .windows = registry, .defaults = defaults};
        made.windows.emplace_back(scene.id, Snapshots::sceneWindow(scene, scene.make(setting)));
    }
    QTimer::singleShot(1500, qApp, [directory, folderMade] { capture(directory, folderMade); });
}

} // namespace velmorin
