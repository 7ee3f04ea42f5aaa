#pragma once

#include <QAbstractSpinBox>
#include <QDate>
#include <QLocale>
#include <optional>

class QCalendarWidget;
class QMenu;

namespace kv4100 {

// A date typed as a whole or picked from a calendar. What is typed is read as one text, in the
// locale's short format (also with a four-digit year and single-digit day and month), its long
// format or as YYYY-MM-DD, and lands as typed once it is a whole date of the range; a text that
// is no such date is refused when the field is left (Enter, Tab, a click elsewhere): the field
// shows its date again and Refused says why. The arrow keys and the wheel step a day; Alt+Down
// or F4, and the arrow at the field's end, open the calendar.
class DateField final : public QAbstractSpinBox {
    Q_OBJECT

  public:
    explicit DateField(const QLocale& locale, QWidget* parent = nullptr);

    QDate date() const { return date_; }
    // Moved into the range; dateChanged when it changes.
    void setDate(QDate date);
    void setDateRange(QDate minimum, QDate maximum);
    void setMinimumDate(QDate minimum);
    void setMaximumDate(QDate maximum);
    QDate minimumDate() const { return minimum_; }
    QDate maximumDate() const { return maximum_; }

    // The text as a date of the range; nothing when it is none.
    std::optional<QDate> ReadTyped(const QString& text) const;
    // Opens the calendar at the field's date.
    void ShowCalendar();
    QCalendarWidget& Calendar() { return *calendar_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    void stepBy(int steps) override;

  signals:
    void dateChanged(QDate date);
    // A text that is no date of the range was left: one sentence of why.
    void Refused(const QString& why);

  protected:
    QValidator::State validate(QString& input, int& pos) const override;
    StepEnabled stepEnabled() const override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void TextEdited(const QString& text);
    void Left();
    void ShowDate();

    QLocale locale_;
    QDate date_;
    QDate minimum_;
    QDate maximum_;
    QMenu* popup_;
    QCalendarWidget* calendar_;
};

}  // namespace kv4100
