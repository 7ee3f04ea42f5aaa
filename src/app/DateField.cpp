/*
 * Keeps one valid date within a range and brings the typed text, the calendar and the arrow keys
 * in line with it. Typing goes through TextEdited(), which takes a readable date without touching
 * the text; leaving the field goes through Left(), which rewrites the text or refuses it. Calendar
 * picks, steps and range changes all end in setDate(), which clamps, shows the date and signals a
 * change.
 */
#include "app/DateField.h"

#include <QCalendarWidget>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QStyle>
#include <QWidgetAction>
#include <algorithm>

namespace kv4100 {
namespace {

// The device's and the archive's dates all lie in this century: a two-digit year is one of it.
constexpr int Century = 2000;

// The formats a typed date is read in: the short one as shown and with single digits and a
// four-digit year, the long one, and the one the archive commands take.
QStringList TypedFormats(const QLocale& locale) {
    QString shortForm = locale.dateFormat(QLocale::ShortFormat);
    // For a short format of "dd.MM.yy" this gives "d.M.yy", and the step below adds "d.M.yyyy". A
    // short format that already has "yyyy" needs no such addition.
    QString single = shortForm;
    single.replace(QStringLiteral("dd"), QStringLiteral("d"));
    single.replace(QStringLiteral("MM"), QStringLiteral("M"));
    QStringList formats = {shortForm, single};
    if (!single.contains(QStringLiteral("yyyy"))) {
        formats << QString(single).replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
    }
    formats << locale.dateFormat(QLocale::LongFormat) << QStringLiteral("yyyy-MM-dd");
    return formats;
}

}  // namespace

DateField::DateField(const QLocale& locale, QWidget* parent)
    : QAbstractSpinBox(parent),
      locale_(locale),
      date_(QDate::currentDate()),
      minimum_(Century, 1, 1),
      maximum_(Century + 99, 12, 31),
      popup_(new QMenu(this)),
      calendar_(new QCalendarWidget(popup_)) {
    setLocale(locale);
    setButtonSymbols(QAbstractSpinBox::NoButtons);
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
    calendar_->setLocale(locale);
    auto* holder = new QWidgetAction(popup_);
    holder->setDefaultWidget(calendar_);
    popup_->addAction(holder);
    QAction* open = lineEdit()->addAction(style()->standardIcon(QStyle::SP_ArrowDown),
                                          QLineEdit::TrailingPosition);
    open->setToolTip(tr("Kalender"));
    connect(open, &QAction::triggered, this, &DateField::ShowCalendar);
    // A double click can deliver both clicked and activated; the second setDate() then finds the
    // date unchanged and emits nothing.
    connect(calendar_, &QCalendarWidget::clicked, this, [this](QDate picked) {
        popup_->close();
        setDate(picked);
    });
    connect(calendar_, &QCalendarWidget::activated, this, [this](QDate picked) {
        popup_->close();
        setDate(picked);
    });
    connect(lineEdit(), &QLineEdit::textEdited, this, &DateField::TextEdited);
    connect(this, &QAbstractSpinBox::editingFinished, this, &DateField::Left);
    ShowDate();
}

void DateField::ShowDate() {
    const QString text = locale_.toString(date_, QLocale::ShortFormat);
    // Setting the same text again would still move the cursor and drop the selection. setText()
    // doesn't emit textEdited, so this never leads back into TextEdited().
    if (lineEdit()->text() != text) {
        lineEdit()->setText(text);
    }
}

void DateField::setDate(QDate date) {
    if (!date.isValid()) {
        return;
    }
    const QDate clamped = std::clamp(date, minimum_, maximum_);
    const bool changed = clamped != date_;
    date_ = clamped;
    // Runs even when the date is unchanged, so half-typed text is replaced as well.
    ShowDate();
    if (changed) {
        emit dateChanged(date_);
    }
}

void DateField::setDateRange(QDate minimum, QDate maximum) {
    minimum_ = minimum;
    // std::clamp needs minimum_ <= maximum_, so a reversed range shrinks to the single day
    // `minimum`. Setting the current date again then moves it into the new range.
    maximum_ = std::max(minimum, maximum);
    setDate(date_);
}

void DateField::setMinimumDate(QDate minimum) {
    // A minimum past the current maximum pulls the maximum along: with a maximum of 10 May, a
    // minimum of 20 May makes both 20 May. setMaximumDate() mirrors this.
    setDateRange(minimum, std::max(minimum, maximum_));
}

void DateField::setMaximumDate(QDate maximum) {
    setDateRange(std::min(minimum_, maximum), maximum);
}

std::optional<QDate> DateField::ReadTyped(const QString& text) const {
    const QString typed = text.trimmed();
    // The first format that gives a date within the range wins; a valid date outside it only moves
    // on to the next format.
    for (const QString& format : TypedFormats(locale_)) {
        QDate date = locale_.toDate(typed, format);
        if (!date.isValid()) {
            continue;
        }
        // Read as a year of the last century; the range lies in this one.
        if (!format.contains(QStringLiteral("yyyy")) && date.year() < Century) {
            // "05.03.24" read with "dd.MM.yy" comes back as 1924 and becomes 2024.
            date = date.addYears(100);
        }
        if (date >= minimum_ && date <= maximum_) {
            return date;
        }
    }
    return std::nullopt;
}

void DateField::TextEdited(const QString& text) {
    // A whole date lands at once; the page reads it once typing pauses.
    if (const auto typed = ReadTyped(text); typed && *typed != date_) {
        date_ = *typed;
        emit dateChanged(date_);
    }
}

void DateField::Left() {
    const QString text = lineEdit()->text();
    // Readable text has already been taken over by TextEdited(), so it is only shown in the short
    // format here. The second test lets the field's own text pass even if it wouldn't read back.
    if (ReadTyped(text) || text == locale_.toString(date_, QLocale::ShortFormat)) {
        ShowDate();
        return;
    }
    // Shortening "yyyy" first keeps the second replacement from doubling a four-digit year to
    // eight letters.
    const QString fourDigits =
        locale_.toString(date_, QString(locale_.dateFormat(QLocale::ShortFormat))
                                    .replace(QStringLiteral("yyyy"), QStringLiteral("yy"))
                                    .replace(QStringLiteral("yy"), QStringLiteral("yyyy")));
    const QString why = tr("„%1“ ist kein Datum von %2 bis %3 (wie %4 oder %5); es bleibt %4.")
                            .arg(text.trimmed(), locale_.toString(minimum_, QLocale::ShortFormat),
                                 locale_.toString(maximum_, QLocale::ShortFormat),
                                 locale_.toString(date_, QLocale::ShortFormat), fourDigits);
    ShowDate();
    emit Refused(why);
}

QValidator::State DateField::validate(QString&, int&) const {
    // Anything may be typed on the way to a date; what is left is read in Left().
    return QValidator::Acceptable;
}

void DateField::stepBy(int steps) {
    // A step beyond either end stops at that end, because setDate() clamps.
    setDate(date_.addDays(steps));
    lineEdit()->selectAll();
}

QAbstractSpinBox::StepEnabled DateField::stepEnabled() const {
    StepEnabled enabled = StepNone;
    if (date_ > minimum_) {
        enabled |= StepDownEnabled;
    }
    if (date_ < maximum_) {
        enabled |= StepUpEnabled;
    }
    return enabled;
}

void DateField::keyPressEvent(QKeyEvent* event) {
    // Caught before the base class, which would take the Down key as a step.
    if (event->key() == Qt::Key_F4 ||
        (event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier))) {
        ShowCalendar();
        return;
    }
    QAbstractSpinBox::keyPressEvent(event);
}

void DateField::ShowCalendar() {
    // The range goes first, since the calendar only accepts a selected date within its range.
    calendar_->setDateRange(minimum_, maximum_);
    calendar_->setSelectedDate(date_);
    popup_->popup(mapToGlobal(QPoint(0, height())));
}

QSize DateField::sizeHint() const {
    // A sample date with two-digit day and month stands for the widest text, with two more digits
    // as reserve.
    const QString widest = locale_.toString(QDate(2028, 12, 28), QLocale::ShortFormat);
    const int text = fontMetrics().horizontalAdvance(widest + QStringLiteral("00"));
    const int icon = style()->pixelMetric(QStyle::PM_SmallIconSize) + 8;
    QSize size = QAbstractSpinBox::sizeHint();
    size.setWidth(text + icon + 12);
    return size;
}

QSize DateField::minimumSizeHint() const {
    // The same as the preferred size, so a layout doesn't squeeze the date out of view.
    return sizeHint();
}

}  // namespace kv4100
