#pragma once
// A text shown as a QR code, each module `scale` × `scale` device-independent pixels, sharp at every
// screen density. Shows nothing when the text is too long for a code.
#include <QWidget>

#include <string>

namespace velmorin {

class QRCodeView : public QWidget {
    Q_OBJECT

public:
    QRCodeView(std::string text, double scale, QWidget* parent = nullptr);

    void setText(std::string text);
    // False when the text is too long for a code.
    bool hasCode() const { return side_ > 0; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string text_;
    double scale_;
    // The code's side in modules, border included; 0 without a code.
    int side_ = 0;
};

} // namespace velmorin
