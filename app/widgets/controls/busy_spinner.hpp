#pragma once
// A small indeterminate progress spinner.
#include <QWidget>

class QTimer;

namespace velmorin {

class BusySpinner : public QWidget {
    Q_OBJECT

public:
    explicit BusySpinner(int size, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int step_ = 0;
    QTimer* timer_;
};

} // namespace velmorin
