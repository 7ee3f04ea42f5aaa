#pragma once

#include <QLocale>
#include <QWidget>
#include <vector>

#include "app/Dialogs.h"
#include "archive/ArchiveStore.h"
#include "archive/PersonDeadlines.h"
#include "core/Clock.h"

class QPushButton;
class QTableWidget;

namespace kv4100 {

// The trained persons on the Service page: each with the certificate and when the next practical
// check and refresher course are due, a date passed in red and one within 90 days in yellow; and
// the buttons that enter a certificate, a check or a course into this computer's archive.
class PersonsPanel final : public QWidget {
    Q_OBJECT

  public:
    enum Column { Name, Certificate, Certified, NextCheck, NextCourse };

    PersonsPanel(ArchiveStore& store, Dialogs& dialogs, const Clock& clock, const QLocale& locale,
                 QWidget* parent = nullptr);

    void Refresh();
    // Asks for the entry and stores it; false when nothing was stored.
    bool Enter(PersonEventKind kind);

    const std::vector<PersonDeadlines>& Persons() const { return persons_; }
    QTableWidget& Table() { return *table_; }

  private:
    ArchiveStore& store_;
    Dialogs& dialogs_;
    const Clock& clock_;
    QLocale locale_;
    std::vector<PersonDeadlines> persons_;
    QTableWidget* table_;
};

}  // namespace kv4100
