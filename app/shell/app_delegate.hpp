#pragma once
// The application events beyond the windows: the end of launching, every quit (menu, last window
// closed, SIGTERM) before any window closes, and a reopen (a second start without arguments).
#include <QObject>

#include <functional>
#include <vector>

class QWidget;

namespace velmorin {

class UserDefaults;

class AppDelegate : public QObject {
    Q_OBJECT

public:
    static constexpr const char* keepWindowsKey = "NSQuitAlwaysKeepsWindows";

    explicit AppDelegate(UserDefaults& defaults, QObject* parent = nullptr);

    // Opens or raises the main window; the main window sets it when it is shown.
    static inline std::function<void()> showMain;

    void didFinishLaunching();
    // Keeps or forgets the list of IM windows to reopen; never refuses the quit.
    void willTerminate();
    // True lets the standard handling run (raise the windows); false: the delegate handled it.
    bool shouldHandleReopen(const std::vector<QWidget*>& windows) const;
    // The login manager announced a power-off.
    void notePoweringOff() { poweringOff_ = true; }
    bool poweringOff() const { return poweringOff_; }

private:
    UserDefaults& defaults_;
    bool poweringOff_ = false;
};

} // namespace velmorin
