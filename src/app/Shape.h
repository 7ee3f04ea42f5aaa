#pragma once

#include <QColor>
#include <QWidget>

namespace kv4100 {

// An indicator: a filled rectangle with a black one-pixel outline. Its fill colour is the state
// the window shows (and, for two top-bar boxes, the state other code reads back), so it is kept
// exactly as set. A screen reader hears the lamp's caption and the state its colour stands for,
// "Haupt: aktiv".
class Shape : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QColor brushColor READ brushColor WRITE setBrushColor)

  public:
    explicit Shape(QWidget* parent = nullptr);

    void setBrushColor(const QColor& color);
    QColor brushColor() const { return brushColor_; }
    // The text of the lamp's label; its state follows it in the lamp's accessible name.
    void SetCaption(const QString& caption);

    // What a fill colour says: "aktiv" (lime), "aus" (white), "Fehler" (red), "getrennt"
    // (gray), "gelb" (yellow, the display's gas lamp with both its elements lit).
    static QString StateText(const QColor& color);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void UpdateAccessibleName();

    QColor brushColor_ = Qt::white;
    QString caption_;
};

}  // namespace kv4100
