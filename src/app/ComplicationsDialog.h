#pragma once

#include <QDialog>
#include <QString>
#include <array>
#include <vector>

#include "archive/DayComplications.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;

namespace kv4100 {

// A working day's documentation as the trained person enters it: the piglets with each kind of
// complication, or "keine Komplikationen", the person who did the work with the number of the
// certificate (picked from the persons named before, or typed), and the day's note.
class ComplicationsDialog final : public QDialog {
    Q_OBJECT

  public:
    // `entry` and `note`: what the day holds so far; `title`: which machine and day.
    ComplicationsDialog(const QString& title, const DayComplications& entry, const QString& note,
                        const std::vector<TrainedPerson>& persons, QWidget* parent = nullptr);

    // The counts and person as entered; the date is the entry's.
    DayComplications Entry() const;
    QString Note() const;

  private:
    // "keine Komplikationen" and counts above zero exclude each other.
    void NoneToggled(bool none);
    void CountChanged();
    void PersonChosen(int index);

    DayComplications entry_;
    std::vector<TrainedPerson> persons_;
    QCheckBox* none_;
    std::array<QSpinBox*, ComplicationKinds.size()> counts_{};
    QComboBox* person_;
    QLineEdit* certificate_;
    QLineEdit* note_;
};

}  // namespace kv4100
