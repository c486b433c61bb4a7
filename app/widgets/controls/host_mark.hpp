#pragma once
// The mark of the service's own account, after its name in lists and beside the line that says so on
// its profile: a sealed check in the colorway's purple, redrawn when the look changes.
#include <QWidget>

class QPainter;

namespace velmorin {

class HostMark : public QWidget {
    Q_OBJECT

public:
    explicit HostMark(QWidget* parent = nullptr);

    static QString help();
    // The caption's size: the mark is drawn this many pixels square.
    static constexpr int side = 12;
    // For list delegates: the mark in the current colorway's purple, its top-left corner at `at`.
    static void paint(QPainter& painter, QPointF at);

    QSize sizeHint() const override { return {side, side}; }

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace velmorin
