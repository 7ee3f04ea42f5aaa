#pragma once

#include <QStatusBar>
#include <QString>

namespace kv4100 {

// The window's status line. A message stands until the next one; the hint of the control under
// the pointer shows over it and gives way to it again. A message never widens the window: one
// longer than the line is cut with "…", and the whole of it is the line's tooltip.
class StatusLine final : public QStatusBar {
    Q_OBJECT

  public:
    explicit StatusLine(QWidget* parent = nullptr);

    // The standing message; empty: none.
    void ShowStatus(const QString& text);
    const QString& Status() const { return status_; }
    // A hint over the standing message; empty: the standing message again.
    void ShowHint(const QString& hint);
    // Whether the message shown is cut to fit.
    bool Elided() const;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    // Where the message is drawn: from the left edge to the first widget kept on the right.
    QRect MessageRect() const;
    void UpdateToolTip();

    QString status_;
};

}  // namespace kv4100
