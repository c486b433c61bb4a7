#pragma once
// A conversation log in a window of an IM window's size, on settings of its own, shown and drawn once:
// what the log benchmarks measure against.
#include "app/im/chat_log.hpp"
#include "app/widgets/desktop/link_warning.hpp"
#include "clientkit/platform/user_defaults.hpp"

#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

namespace velmorin {

struct OpenLog {
    std::unique_ptr<UserDefaults> defaults = UserDefaults::inMemory();
    QWidget window;
    LinkWarning* gate = new LinkWarning(&window, [] { return std::nullopt; });
    ChatLog* log = new ChatLog(*defaults, *gate, &window);

    explicit OpenLog(const std::vector<ChatLine>& lines) {
        window.resize(420, 300);
        log->resize(window.size());
        log->setMe("Ada");
        log->setLines(lines);
        window.show();
        log->viewport()->repaint();
    }
};

} // namespace velmorin
