#include "app/Shape.h"

#include <QPainter>

namespace kv4100 {

Shape::Shape(QWidget* parent) : QWidget(parent) {}

void Shape::setBrushColor(const QColor& color) {
    if (color == brushColor_) {
        return;
    }
    brushColor_ = color;
    update();
}

void Shape::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(brushColor_);
    // The pen's right and bottom pixels fall outside a rectangle of the full size.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

}  // namespace kv4100
