#pragma once

#include <QDate>
#include <QDialog>
#include <QLocale>
#include <vector>

#include "archive/PersonDeadlines.h"

class QComboBox;
class QLineEdit;

namespace kv4100 {

class DateField;

// An entry of a trained person: the certificate with its number and date, or a practical check
// by a vet or a refresher course done on a day. The person is picked from those entered or typed.
class PersonEventDialog final : public QDialog {
    Q_OBJECT

  public:
    PersonEventDialog(PersonEventKind kind, const std::vector<PersonDeadlines>& persons,
                      QDate today, const QLocale& locale, QWidget* parent = nullptr);

    // The entry as made; who made it where and when is the caller's.
    PersonEvent Event() const;

  private:
    PersonEventKind kind_;
    QComboBox* person_;
    QLineEdit* certificate_ = nullptr;
    DateField* date_;
};

}  // namespace kv4100
