#pragma once

#include <QDate>
#include <QDialog>
#include <QLocale>
#include <QString>

#include "archive/ArchiveStore.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace kv4100 {

class DateField;

// A farm's standing records in this computer's archive: the medicines of its castration days
// (each as it stands now, a change entered from a day on stands over the entry before, which
// stays) and its reviews of the complications log with the herd vet. What is entered is stored
// at once, as who entered it on which computer and when.
class FarmRecordsDialog final : public QDialog {
    Q_OBJECT

  public:
    FarmRecordsDialog(ArchiveStore& store, const QString& farm, QDate today, const QLocale& locale,
                      QWidget* parent = nullptr);

    QTableWidget& MedicineTable() { return *medicines_; }
    QTableWidget& ReviewTable() { return *reviews_; }
    QLineEdit& NameEdit() { return *name_; }
    QLineEdit& DoseEdit() { return *dose_; }
    QPushButton& AddMedicineButton() { return *addMedicine_; }
    QLineEdit& VetEdit() { return *reviewVet_; }
    QPushButton& AddReviewButton() { return *addReview_; }
    // Why the last entry was not stored; empty when it was.
    QLabel& Problem() { return *problem_; }

  private:
    void Fill();
    // A medicine chosen in the table fills the form, for a change.
    void MedicineChosen();
    void AddMedicine();
    void AddReview();

    ArchiveStore& store_;
    QString farm_;
    QDate today_;
    QLocale locale_;
    std::vector<Medicine> current_;
    QTableWidget* medicines_;
    QLineEdit* name_;
    QLineEdit* supplier_;
    QLineEdit* proof_;
    QLineEdit* vet_;
    QSpinBox* withdrawal_;
    QLineEdit* dose_;
    DateField* since_;
    QCheckBox* discontinued_;
    QPushButton* addMedicine_;
    QTableWidget* reviews_;
    DateField* reviewDate_;
    QLineEdit* reviewVet_;
    QLineEdit* remark_;
    QPushButton* addReview_;
    QLabel* problem_;
};

}  // namespace kv4100
