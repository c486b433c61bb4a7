#pragma once
// Runs work on a thread of its own and hands the result back on the main thread, so a window stays
// responsive while files are read or written. `done` is dropped when `context` is gone by then.
#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QThread>

#include <functional>
#include <memory>

namespace velmorin {

template <class Result>
void runInBackground(QObject* context, std::function<Result()> work,
                     std::function<void(const Result&)> done) {
    QPointer<QObject> guard(context);
    QThread* thread = QThread::create([guard, work = std::move(work), done = std::move(done)] {
        auto result = std::make_shared<Result>(work());
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [guard, done, result] {
                if (guard) {
                    done(*result);
                }
            },
            Qt::QueuedConnection);
    });
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
}

} // namespace velmorin
