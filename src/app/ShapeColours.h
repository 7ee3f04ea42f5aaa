/*
 * Holds the one table from colour names to RGB values, used both to paint lamps and, in StateText,
 * to recognise their state; a value changed here therefore changes both sides together.
 */
#pragma once

#include <QColor>

#include "app/Shape.h"
#include "core/Colour.h"

namespace kv4100 {

inline QColor ScreenColour(Colour colour) {
    switch (colour) {
        case Colour::Lime:
            return QColor(0x00, 0xFF, 0x00);
        case Colour::Red:
            return QColor(0xFF, 0x00, 0x00);
        case Colour::Yellow:
            return QColor(0xFF, 0xFF, 0x00);
        case Colour::Gray:
            return QColor(0x80, 0x80, 0x80);
        case Colour::White:
            // White shares the final return, which also covers a value outside the enumerators.
            break;
    }
    return QColor(0xFF, 0xFF, 0xFF);
}

inline void Paint(Shape* shape, Colour colour) {
    shape->setBrushColor(ScreenColour(colour));
}

}  // namespace kv4100
