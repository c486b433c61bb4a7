// One keystroke at the end of a 4,000-character draft with 100 style spans: the field caps, redraws
// the changed block and reads the spans back. More than a frame (16 ms) is lag a member feels.
#include "app/im/message_box.hpp"
#include "app/im/message_text_view.hpp"
#include "app/im/rich_field.hpp"
#include "bench/offscreen_main.hpp"

#include <QApplication>
#include <QTest>

#include <benchmark/benchmark.h>

namespace {

using namespace velmorin;

void keystrokeAtTheEnd(benchmark::State& state) {
    QWidget window;
    MessageBox box;
    auto* field = new RichField(box, &window);
    field->resize(400, 96);
    window.resize(400, 96);
    window.show();
    field->setBaseStyle(TextStyle{.font = "comic", .color = "#3366ff"});
    std::string text;
    while (text.size() < 3990) {
        text += "word ";
    }
    text.resize(3990);
    std::vector<TextStyle::Span> spans;
    for (int64_t i = 0; i < 100; ++i) {
        spans.push_back({.from = i * 39,
                         .to = i * 39 + 20,
                         .color = i % 2 == 0 ? "#cc0000" : "rainbow",
                         .back = i % 3 == 0 ? std::optional<std::string>("#ffff00") : std::nullopt});
    }
    field->setDraft(text, spans);
    field->view()->setFocus();
    int typed = 0;
    for (auto _ : state) {
        QTest::keyClick(field->view(), Qt::Key_A);
        if (++typed == 9) {
            state.PauseTiming();
            field->setDraft(text, spans);
            typed = 0;
            state.ResumeTiming();
        }
    }
    benchmark::DoNotOptimize(field->spans().size());
}

} // namespace

BENCHMARK(keystrokeAtTheEnd)->Unit(benchmark::kMillisecond);

VELMORIN_OFFSCREEN_BENCHMARK_MAIN()
