#pragma once

#include <QColor>
#include <QWidget>

namespace kv4100 {

// An indicator: a filled rectangle with a black one-pixel outline. Its fill colour is the state
// the window shows (and, for two top-bar boxes, the state other code reads back), so it is kept
// exactly as set.
class Shape : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QColor brushColor READ brushColor WRITE setBrushColor)

  public:
    explicit Shape(QWidget* parent = nullptr);

    void setBrushColor(const QColor& color);
    QColor brushColor() const { return brushColor_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QColor brushColor_ = Qt::white;
};

}  // namespace kv4100
