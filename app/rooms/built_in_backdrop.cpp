#include "app/rooms/built_in_backdrop.hpp"

#include "app/rooms/backdrop_drawing.hpp"

#include <QPainter>

namespace velmorin {

BuiltInBackdrop::BuiltInBackdrop(std::string scene, QWidget* parent) : QWidget(parent), scene_(std::move(scene)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void BuiltInBackdrop::setScene(std::string scene) {
    scene_ = std::move(scene);
    update();
}

void BuiltInBackdrop::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    BackdropDrawing::paint(painter, scene_, size());
}

} // namespace velmorin
