// The locker's plan at the size of a full locker: ten kept packages, 25 MB in all, every one read whole
// and hashed on each plan, as no hash is cached. A plan runs on the package queue at every locker list
// and install; it should stay well under a second so that a change shows on the other devices at once.
#include "clientkit/locker/locker_sync.hpp"
#include "clientkit/platform/user_defaults.hpp"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <random>
#include <string>

namespace {

using namespace velmorin;

constexpr int packages = 10;
constexpr qsizetype packageBytes = Locker::quota / packages;

// Five skins and five packs, each a folder with a kept package of random bytes.
struct FullLocker {
    FullLocker() {
        std::mt19937 random(7);
        for (int i = 0; i < packages; ++i) {
            const bool skin = i % 2 == 0;
            const QString id = QStringLiteral("item-%1").arg(i);
            const QString folder =
                scratch.filePath((skin ? QStringLiteral("Skins/") : QStringLiteral("Sound Packs/")) + id);
            QDir().mkpath(folder);
            // A pack folder without its manifest is listed by its folder name.
            if (skin) {
                write(folder + QStringLiteral("/skin.json"),
                      QStringLiteral(R"({"id":"%1","name":"Item %2"})").arg(id).arg(i).toUtf8());
            }
            QByteArray file(packageBytes, Qt::Uninitialized);
            for (char& byte : file) {
                byte = static_cast<char>(random());
            }
            write(folder +
                      (skin ? QStringLiteral("/.original.velskin") : QStringLiteral("/.original.velsounds")),
                  file);
        }
    }
    static void write(const QString& path, const QByteArray& bytes) {
        QFile out(path);
        if (out.open(QIODevice::WriteOnly)) {
            out.write(bytes);
        }
    }
    std::filesystem::path skins() const { return scratch.filePath(QStringLiteral("Skins")).toStdString(); }
    std::filesystem::path packs() const {
        return scratch.filePath(QStringLiteral("Sound Packs")).toStdString();
    }

    QTemporaryDir scratch;
};

void lockerPlan(benchmark::State& state) {
    static const FullLocker full;
    const auto defaults = UserDefaults::inMemory();
    LockerSync locker(
        *defaults, [] { return full.skins(); }, [] { return full.packs(); });
    std::size_t steps = 0;
    for (auto _ : state) {
        steps = locker.plan().size();
        benchmark::DoNotOptimize(steps);
    }
    state.counters["steps"] = static_cast<double>(steps);
    state.SetBytesProcessed(state.iterations() * packageBytes * packages);
}
BENCHMARK(lockerPlan)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
