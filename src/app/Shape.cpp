/*
 * Keeps a lamp's colour, its picture and the name a screen reader hears in step. A new colour or
 * caption goes through UpdateAccessibleName, which joins the caption to the word StateText finds
 * for the stored colour; paintEvent fills with that same colour. The first lamp built also
 * registers the accessibility factory for the whole process.
 */
#include "app/Shape.h"

#include <QAccessibleWidget>
#include <QPainter>

#include "app/ShapeColours.h"

namespace kv4100 {
namespace {

// Screen readers learn that a lamp is an indicator, not a blank area of the window.
QAccessibleInterface* LampInterface(const QString& className, QObject* object) {
    // Qt puts widgets of other classes to the factory too; the null returned for them leaves Qt to
    // find another interface.
    if (className == QLatin1String(Shape::staticMetaObject.className()) && object &&
        object->isWidgetType()) {
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Indicator);
    }
    return nullptr;
}

}  // namespace

Shape::Shape(QWidget* parent) : QWidget(parent) {
    // The initialiser of a local static runs once, so building many lamps still installs one
    // factory.
    static const bool installed = (QAccessible::installFactory(LampInterface), true);
    Q_UNUSED(installed);
}

QString Shape::StateText(const QColor& color) {
    // The match is exact: a green of 0xFE instead of 0xFF has no word, and the lamp is then named
    // by its caption alone.
    if (color == ScreenColour(Colour::Lime)) {
        return tr("aktiv");
    }
    if (color == ScreenColour(Colour::White)) {
        return tr("aus");
    }
    if (color == ScreenColour(Colour::Red)) {
        return tr("Fehler");
    }
    if (color == ScreenColour(Colour::Gray)) {
        return tr("getrennt");
    }
    if (color == ScreenColour(Colour::Yellow)) {
        return tr("gelb");
    }
    return {};
}

void Shape::setBrushColor(const QColor& color) {
    if (color == brushColor_) {
        return;
    }
    brushColor_ = color;
    UpdateAccessibleName();
    update();
}

void Shape::SetCaption(const QString& caption) {
    caption_ = caption;
    UpdateAccessibleName();
}

void Shape::UpdateAccessibleName() {
    if (caption_.isEmpty()) {
        return;
    }
    const QString state = StateText(brushColor_);
    setAccessibleName(state.isEmpty() ? caption_ : tr("%1: %2").arg(caption_, state));
}

void Shape::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(brushColor_);
    // The pen's right and bottom pixels fall outside a rectangle of the full size.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

}  // namespace kv4100
