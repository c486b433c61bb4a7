#pragma once
// The small amber capsule that marks rows, headers and sheets of an outside network, and the 8-point
// light at the head of every chip of the network bar.
#include "app/outside/network_rules.hpp"

#include <QVariantAnimation>
#include <QWidget>

namespace velmorin {

class NetworkBadge : public QWidget {
    Q_OBJECT

public:
    explicit NetworkBadge(const QString& name, QWidget* parent = nullptr);

    // The capsule's colour: sRGB (0.95, 0.7, 0.1).
    static QColor fill();
    // The name's colour on the capsule.
    static QColor ink();
    // The name's font in the look worn now.
    static QFont font();
    // Draws the capsule for `name` with its left edge at `left`, centred on `centreY`; returns its width.
    static int paint(QPainter& painter, const QString& name, int left, int centreY);
    static QSize sizeFor(const QString& name);
    // The name as the capsule shows it: whole, or cut in the middle when longer than the widest capsule.
    static QString shownName(const QString& name);

    QString name() const { return name_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString name_;
};

class ConnectionLight : public QWidget {
    Q_OBJECT

public:
    using Look = ConnectionLook;

    explicit ConnectionLight(Look look, QWidget* parent = nullptr);

    void setLook(Look look);
    Look look() const { return look_; }
    // The pulse's opacity now; 1 for every look but connecting.
    double opacity() const { return opacity_; }
    bool pulsing() const { return pulse_ != nullptr; }
    QSize sizeHint() const override { return {8, 8}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Look look_;
    double opacity_ = 1.0;
    QVariantAnimation* pulse_ = nullptr;
};

} // namespace velmorin
