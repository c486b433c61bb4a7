#pragma once
// The member's running applications, as the game rule needs to see them. The platform layer
// (processes and desktop entries) feeds it; tests use their own.
#include <QObject>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velmorin {

struct RunningApp {
    int64_t pid = 0;
    // The name the desktop shows for it, in the member's language.
    std::optional<std::string> name;
    // The desktop-entry id ("org.example.Game"), when the desktop knows the program.
    std::optional<std::string> appId;
    // The program file; absent when it cannot be read.
    std::optional<std::string> executable;
    // The desktop entry's categories.
    std::vector<std::string> categories;
    // An application with windows of its own rather than a helper or a service.
    bool regular = false;
};

class RunningApps : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // The applications running now, the most recently started last.
    virtual std::vector<RunningApp> running() const { return {}; }
    virtual bool isTerminated(const RunningApp& app) const {
        (void)app;
        return false;
    }
    // This program's own file, which is never a game.
    virtual std::optional<std::string> ownExecutable() const { return std::nullopt; }

signals:
    // An application came to the front (`quit` false) or ended (`quit` true).
    void changed(const velmorin::RunningApp& app, bool quit);
};

} // namespace velmorin
