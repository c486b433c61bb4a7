// Group chats at size: a chat window holding 10,000 lines taking one more, the people picker built over
// 1,000 buddies, and the buddy list's section of 200 chats put in order again after one chat's last
// activity moved. Each should stay well inside a frame (16 ms); the picker inside a few.
#include "app/groupchats/group_chat_window.hpp"
#include "app/groupchats/group_chats_section.hpp"
#include "app/groupchats/people_picker.hpp"
#include "app/shell/session_models.hpp"
#include "bench/bench_session.hpp"
#include "bench/offscreen_main.hpp"
#include "clientkit/session/models/buddy_list.hpp"
#include "clientkit/session/models/group_chats.hpp"
#include "clientkit/session/session_messages.hpp"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace velmorin {
namespace {

// The base of all times below. Lines and chats add their number to it, so a higher number is also
// a later time, and every run sees the same data.
constexpr int64_t start = 1'700'000'000'000;

// The id depends on n alone, so calling this again with the same n and a later lastAt describes
// the same chat after new activity, not a second chat.
GroupChat chatNumbered(int n, int64_t lastAt) {
    return GroupChat{.id = "gc-" + std::to_string(n),
                     .name = "Chat " + std::to_string(n),
                     .members = {{.name = "Ada", .number = 1, .avatar = "🦊", .online = true},
                                 {.name = "Grace", .number = 2, .avatar = "🐸", .online = true}},
                     .lastAt = lastAt};
}

// Id, time, sender and text all follow from seq: 3 gives "line-3" from Grace at start + 3, and 4
// gives one from Ada. Both senders are members of the chats made above, and the chat is fixed to
// "gc-0".
GroupChatMessage lineNumbered(int64_t seq) {
    return {.id = "line-" + std::to_string(seq),
            .seq = seq,
            .chat = "gc-0",
            .kind = std::string(GroupChatMessage::message),
            .from = seq % 2 == 0 ? "Ada" : "Grace",
            .text = "line number " + std::to_string(seq) + " of a long afternoon",
            .at = start + seq};
}

void windowOfTenThousandLinesTakesOneMore(benchmark::State& state) {
    BenchSession session;
    // The session learns of the chat before the window is opened on its id.
    session.client->handle(server::GroupChats{.list = {chatNumbered(0, start)}});
    std::vector<GroupChatMessage> lines;
    for (int64_t seq = 1; seq <= 10'000; ++seq) {
        lines.push_back(lineNumbered(seq));
    }
    GroupChatWindow window(SessionModels::groupChatWindow(*session.client), *session.defaults,
                           *session.windows, "gc-0");
    window.resize(480, 600);
    window.show();
    // The history arrives with the window already shown, and the events are processed before the
    // loop, so laying out the first 10,000 lines stays out of the timing.
    session.client->handle(server::GroupChatHistory{.chat = "gc-0", .messages = lines});
    QCoreApplication::processEvents();
    // Carries on right after the history's last number, so each pass brings a line with an id and
    // place of its own rather than a repeat.
    int64_t seq = 10'001;
    for (auto _ : state) {
        session.client->handle(server::GroupChatMessageMessage{.message = lineNumbered(seq++)});
        // Turning the event loop inside the timing counts the layout and painting that the new
        // line has queued, not just the change to the model.
        QCoreApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(windowOfTenThousandLinesTakesOneMore)->Unit(benchmark::kMicrosecond);

void pickerOverAThousandBuddies(benchmark::State& state) {
    BenchSession session;
    std::vector<BuddyGroup> groups(10);
    std::vector<Presence> buddies;
    for (int i = 0; i < 1'000; ++i) {
        // 7919 shares no factor with 1,000, so the products run through all the remainders once:
        // 0, 919, 838, 757 and so on. That gives 1,000 different names in scattered order, leaving
        // any sorting real work to do.
        const std::string name = "Buddy " + std::to_string((i * 7919) % 1'000);
        // Buddies are dealt out in turn, 100 to each of the ten groups. The group's name is
        // written again each time with the same value.
        groups[static_cast<std::size_t>(i % 10)].name = "Group " + std::to_string(i % 10);
        groups[static_cast<std::size_t>(i % 10)].members.push_back(name);
        // Every third buddy is offline, 334 of the 1,000, so the picker meets both kinds.
        buddies.push_back(
            {.name = name, .status = i % 3 == 0 ? Status::offline : Status::online, .avatar = "🦊"});
    }
    session.client->handle(server::BuddyGroups{.list = groups});
    session.client->handle(server::Buddies{.list = buddies});
    for (auto _ : state) {
        // The picker lives for one pass, so its destruction is timed along with building, showing
        // and drawing it.
        PeoplePicker picker(session.client->buddyList(), {});
        picker.resize(320, 400);
        picker.show();
        QCoreApplication::processEvents();
    }
}
BENCHMARK(pickerOverAThousandBuddies)->Unit(benchmark::kMillisecond);

void twoHundredChatsReorderedAfterOneMoves(benchmark::State& state) {
    BenchSession session;
    std::vector<GroupChat> chats;
    for (int n = 0; n < 200; ++n) {
        // Chat 0 is the oldest and chat 199 the newest, which is the order the rotation below
        // relies on.
        chats.push_back(chatNumbered(n, start + n));
    }
    session.client->handle(server::GroupChats{.list = chats});
    GroupChatsSection section(
        session.client->groupChats(), session.client->buddyList(), *session.defaults,
        {.openChat = [](const std::string&) {}, .showNewChat = [] {}, .supported = [] { return true; }});
    section.resize(280, 800);
    section.show();
    QCoreApplication::processEvents();
    // Later than the newest chat's start + 199, and rising with each pass, so the chat that moves
    // is always the latest of all.
    int64_t at = start + 1'000;
    int n = 0;
    for (auto _ : state) {
        // The oldest chat becomes the newest.
        session.client->handle(server::GroupChatState{.chat = chatNumbered(n, at++)});
        // Once chat 0 has moved to the front, chat 1 is the oldest, and so on. After 200 passes
        // each chat has moved once and chat 0 is the oldest again, so every pass makes the same
        // longest move.
        n = (n + 1) % 200;
        QCoreApplication::processEvents();
    }
}
BENCHMARK(twoHundredChatsReorderedAfterOneMoves)->Unit(benchmark::kMicrosecond);

// A server's list of chats arriving at once into a shown section, then one chat among them taking a
// line: the first is one stall, which should grow with what shows rather than with the list.
void chatsArriveAtOnceThenOneMoves(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    std::vector<GroupChat> chats;
    for (int n = 0; n < count; ++n) {
        chats.push_back(chatNumbered(n, start + n));
    }
    for (auto _ : state) {
        // A new session and an empty section for each pass, since the list has to arrive where no
        // chats were shown before. The first events are processed before the clock is read, which
        // keeps the section's own opening out of list_ms.
        BenchSession session;
        GroupChatsSection section(
            session.client->groupChats(), session.client->buddyList(), *session.defaults,
            {.openChat = [](const std::string&) {}, .showNewChat = [] {}, .supported = [] { return true; }});
        section.resize(280, 800);
        section.show();
        QCoreApplication::processEvents();
        const auto began = std::chrono::steady_clock::now();
        session.client->handle(server::GroupChats{.list = chats});
        QCoreApplication::processEvents();
        const auto listed = std::chrono::steady_clock::now();
        // Chat 0 has the earliest time and gets one past the latest: with 1,200 chats the last is
        // at start + 1,199 and this one moves to start + 1,200, from the oldest place to the
        // newest.
        session.client->handle(server::GroupChatState{.chat = chatNumbered(0, start + count)});
        QCoreApplication::processEvents();
        const auto moved = std::chrono::steady_clock::now();
        // The counters are set, not added up, so they hold the last pass; with one iteration that
        // is the only one. The benchmark's own time also includes building the session and
        // section, so these two show the stalls themselves.
        state.counters["list_ms"] = std::chrono::duration<double, std::milli>(listed - began).count();
        state.counters["move_ms"] = std::chrono::duration<double, std::milli>(moved - listed).count();
    }
}
BENCHMARK(chatsArriveAtOnceThenOneMoves)
    ->Arg(1'200)
    ->Arg(12'000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace
} // namespace velmorin

VELMORIN_OFFSCREEN_BENCHMARK_MAIN()
