#pragma once
// A room's built-in scene, drawn in code: under an uploaded picture, and wherever there is none.
#include <QPixmap>
#include <QWidget>

#include <string>

namespace velmorin {

class BuiltInBackdrop : public QWidget {
    Q_OBJECT

public:
    explicit BuiltInBackdrop(std::string scene, QWidget* parent = nullptr);
    const std::string& scene() const { return scene_; }
    void setScene(std::string scene);

    QSize sizeHint() const override { return {480, 300}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string scene_;
    // The drawing at the widget's size and pixel ratio: the scene over it redraws every second.
    QPixmap drawn_;
};

} // namespace velmorin
