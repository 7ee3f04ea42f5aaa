#pragma once

#include <QLabel>

namespace kv4100 {

// A one-line label that asks for no more room than `widest` and for almost none as its least, so
// that a long text cannot widen the window it sits in: a text longer than the label is drawn cut
// with "…", and the whole of it is the label's tooltip. text() stays the whole text.
class ElidedLabel final : public QLabel {
    Q_OBJECT

  public:
    explicit ElidedLabel(int widest, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // Whether the text is drawn cut.
    bool Elided() const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    int widest_;
};

}  // namespace kv4100
