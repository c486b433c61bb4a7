#pragma once
// Installs and removals of skins and sound packs do their file work here, one after another on one
// worker, so two installs of one package never overlap; each result comes back on the main thread.
#include "clientkit/platform/serial_queue.hpp"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>

#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

namespace velmorin {

struct PackageWork {
    PackageWork() = delete;

    static SerialQueue& queue();

    // Runs `work` on the queue, then `adopt` with its result on the main thread whatever became of `context`
    // (an install that finished is the member's also when the view that asked was closed), then `done`
    // while `context` is still there.
    template <class Result>
    static void runAndAdopt(QObject* context, std::function<Result()> work,
                            std::function<void(const Result&)> adopt,
                            std::function<void(const Result&)> done) {
        QPointer<QObject> asker(context);
        run<Result>(QCoreApplication::instance(), std::move(work),
                    [asker, adopt = std::move(adopt), done = std::move(done)](const Result& result) {
                        adopt(result);
                        if (asker) {
                            done(result);
                        }
                    });
    }

    // Settles, on the queue and so before any install queued after it, what installs cut short by a crash
    // left in these folders (PackageFolders::recover).
    static void recover(std::vector<std::filesystem::path> folders);

    // Runs `work` on the queue and `done` with its result on the main thread; `done` is dropped when
    // `context` is gone by then.
    template <class Result>
    static void run(QObject* context, std::function<Result()> work, std::function<void(const Result&)> done) {
        QPointer<QObject> guard(context);
        queue().async([guard, work = std::move(work), done = std::move(done)] {
            auto result = std::make_shared<Result>(work());
            if (QCoreApplication* application = QCoreApplication::instance()) {
                QMetaObject::invokeMethod(
                    application,
                    [guard, done, result] {
                        if (guard) {
                            done(*result);
                        }
                    },
                    Qt::QueuedConnection);
            }
        });
    }
};

} // namespace velmorin
