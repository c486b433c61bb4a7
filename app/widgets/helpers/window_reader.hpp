#pragma once
// An invisible widget that tells its owner which top-level window it ends up in. The owner keeps the
// window in storage of its own (the binding); the reader writes it there from a queued job, never
// while Qt is placing the widget, and only when it differs from what the owner holds.
#include <QPointer>
#include <QWidget>

#include <functional>

namespace velmorin {

struct WindowBinding {
    std::function<QWidget*()> get;
    std::function<void(QWidget*)> set;
};

class WindowReader : public QWidget {
    Q_OBJECT

public:
    explicit WindowReader(WindowBinding binding, QWidget* parent = nullptr);

    // The window the reader is in now, or null while it is in none.
    QWidget* hostWindow() const;
    // Compares the binding with the hosting window and queues a write when they differ.
    void update();

protected:
    bool event(QEvent* event) override;

private:
    void scheduleWrite();

    WindowBinding binding_;
};

} // namespace velmorin
