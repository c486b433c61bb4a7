// The buddy list at size: 1,000 buddies in 20 groups and two outside connections of 1,000 buddies each,
// drawn by the outside rows' own painter, and a third outside account signed off, whose block closes
// the list. Computing the sections, applying one presence change to the list's model, and drawing
// every row once (a full scroll pass) should each stay well inside one frame (16 ms), and so should
// cutting a 100,000-character away message to its row.
#include "app/buddylist/buddy_list_model.hpp"
#include "app/buddylist/buddy_row_delegate.hpp"
#include "app/buddylist/buddy_sections.hpp"
#include "app/buddylist/word_elision.hpp"
#include "app/widgets/text/outside_text.hpp"
#include "clientkit/outside/networks.hpp"
#include "protocol/unicode/unicode.hpp"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTreeView>

#include <benchmark/benchmark.h>

#include <fmt/format.h>

namespace velmorin {
namespace {

struct People {
    std::vector<BuddyGroup> groups;
    Buddies buddies;
    NetworkConnection first{NetworkAccount{.host = "aim.example"}, "me"};
    NetworkConnection second{NetworkAccount{.host = "toc.example"}, "me2"};
    std::vector<NetworkConnection*> networks{&first, &second};
    NetworkConnection away{NetworkAccount{.host = "aim.example"}, "me3"};

    People() {
        for (int g = 0; g < 20; ++g) {
            groups.push_back({fmt::format("Group {}", g), {}});
        }
        for (int i = 0; i < 1000; ++i) {
            const std::string name = fmt::format("Buddy {:04}", (i * 7919) % 1000);
            groups[static_cast<std::size_t>(i % 20)].members.push_back(name);
            const Status status = i % 3 == 0 ? Status::offline : (i % 5 == 0 ? Status::away : Status::online);
            buddies.insert_or_assign(
                unicode::lowercased(name),
                Presence{.name = name, .status = status, .awayMessage = "Out", .avatar = "🦊"});
        }
        for (NetworkConnection* connection : networks) {
            std::vector<OSCARGroup> outside;
            std::map<std::string, OSCARBuddy> table;
            for (int i = 0; i < 1000; ++i) {
                const std::string name = fmt::format("screen name {}", i);
                outside.resize(10);
                outside[static_cast<std::size_t>(i % 10)].name = fmt::format("Group {}", i % 10 * 3);
                outside[static_cast<std::size_t>(i % 10)].buddies.push_back(name);
                table.emplace(fmt::format("screenname{}", i),
                              OSCARBuddy{.name = name,
                                         .online = i % 2 == 0,
                                         .away = i % 6 == 0,
                                         .warning = i % 10,
                                         .awayMessage = i % 6 == 0 ? std::optional<std::string>("at lunch")
                                                                   : std::nullopt});
            }
            connection->setGroups(outside);
            connection->setBuddies(table);
            connection->setOnline(true);
        }
    }

    std::vector<ListSection> sections() const {
        const SectionInput input{groups, buddies, networks};
        std::vector<ListSection> result;
        for (MergedGroup& group : BuddySections::mergedGroups(input)) {
            result.push_back({group.name, BuddySections::header(group), std::nullopt, std::move(group.rows)});
        }
        auto offline = BuddySections::offlineRows(input);
        result.push_back(
            {BuddySections::offlineKey, BuddySections::offlineHeader(offline.size()), std::nullopt, offline});
        std::vector<NetworkConnection*> active = networks;
        active.push_back(const_cast<NetworkConnection*>(&away));
        for (const NetworkSections::Block& block : NetworkSections::blocks(active)) {
            ListSection section{"block " + block.text, QString::fromStdString(block.text), std::nullopt, {}};
            section.block = block;
            result.push_back(std::move(section));
        }
        return result;
    }
};

void computeSections(benchmark::State& state) {
    const People people;
    for (auto _ : state) {
        benchmark::DoNotOptimize(people.sections());
    }
}
BENCHMARK(computeSections)->Unit(benchmark::kMillisecond);

void applyOnePresenceChange(benchmark::State& state) {
    People people;
    BuddyListModel model;
    model.apply(people.sections());
    bool online = false;
    for (auto _ : state) {
        // One buddy goes on or off line: the sections are computed and applied as changes.
        people.buddies["buddy 0003"].status = online ? Status::online : Status::offline;
        online = !online;
        model.apply(people.sections());
    }
}
BENCHMARK(applyOnePresenceChange)->Unit(benchmark::kMillisecond);

void scrollPass(benchmark::State& state) {
    People people;
    BuddyListModel model;
    model.apply(people.sections());
    QTreeView view;
    view.setModel(&model);
    auto* delegate = new BuddyRowDelegate(model, {}, {}, nullptr, &view);
    view.setItemDelegate(delegate);
    view.expandAll();
    QImage canvas(280, 40, QImage::Format_ARGB32_Premultiplied);
    QStyleOptionViewItem option;
    option.initFrom(&view);
    option.widget = &view;
    for (auto _ : state) {
        // Every row drawn once, as a scroll from top to bottom draws it.
        QPainter painter(&canvas);
        int rows = 0;
        for (int s = 0; s < model.rowCount(); ++s) {
            const QModelIndex section = model.index(s, 0);
            option.rect = QRect(0, 0, 280, 24);
            delegate->paint(&painter, option, section);
            for (int r = 0; r < model.rowCount(section); ++r) {
                const QModelIndex index = model.index(r, 0, section);
                option.rect = QRect(QPoint(0, 0), delegate->sizeHint(option, index));
                delegate->paint(&painter, option, index);
                ++rows;
            }
        }
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(scrollPass)->Unit(benchmark::kMillisecond);

// An away message of 1,000, 10,000 or 100,000 characters cut to a row's status line, as each repaint of
// the row does: of words, and one word with nowhere to cut but inside it. Both should cost what the line
// shows, not what the message holds: well inside a frame, and alike at every length.
void elideLongAwayMessage(benchmark::State& state) {
    const bool oneWord = state.range(0) != 0;
    const auto length = static_cast<qsizetype>(state.range(1));
    QString message;
    while (message.size() < length) {
        message += oneWord ? QStringLiteral("abcdefghij") : QStringLiteral("back soon ");
    }
    message.truncate(length);
    const QFontMetrics metrics(QApplication::font());
    for (auto _ : state) {
        benchmark::DoNotOptimize(WordElision::elided(OutsideText::line(message), 220, metrics));
    }
    state.SetLabel(oneWord ? "one word" : "words");
}
BENCHMARK(elideLongAwayMessage)
    ->ArgsProduct({{0, 1}, {1'000, 10'000, 100'000}})
    ->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace velmorin

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
