// The farm's medicines and reviews as the dialog enters them, and the trained persons on the
// Service page with what is due.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTableWidget>
#include <QTemporaryDir>

#include "FakeClock.h"
#include "ScriptedAdapter.h"
#include "WindowFixture.h"
#include "app/FarmRecordsDialog.h"
#include "app/PersonsPanel.h"
#include "archive/SqliteArchive.h"

namespace kv4100 {
namespace {

class FarmRecordsWindowTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(store_.Open().ok); }

    QTemporaryDir dir_;
    SqliteArchive store_{dir_.filePath("archive.sqlite")};
    FakeClock clock_{QDateTime(QDate(2024, 3, 8), QTime(10, 0))};
    ScriptedDialogs dialogs_;
};

// A medicine is entered, then changed from its row: the change is a new entry beside the first,
// the list shows the one that stands. A dose that is no amount per piglet is refused.
TEST_F(FarmRecordsWindowTest, MedicinesAndReviewsAreEnteredIntoTheArchive) {
    FarmRecordsDialog dialog(store_, "Hof Lindenau", clock_.LocalNow().date(),
                             QLocale(QLocale::German));
    EXPECT_FALSE(dialog.AddMedicineButton().isEnabled());
    dialog.NameEdit().setText("Isofluran");
    dialog.DoseEdit().setText("2 mg/kg");
    dialog.AddMedicineButton().click();
    EXPECT_TRUE(dialog.Problem().text().contains("\"2 mg/kg\" ist keine"));
    EXPECT_TRUE(store_.Medicines().empty());

    dialog.DoseEdit().setText("0,5 ml");
    dialog.AddMedicineButton().click();
    EXPECT_TRUE(dialog.Problem().text().isEmpty());
    ASSERT_EQ(dialog.MedicineTable().rowCount(), 1);
    dialog.MedicineTable().selectRow(0);
    EXPECT_EQ(dialog.NameEdit().text(), "Isofluran");
    dialog.DoseEdit().setText("0,6 ml");
    dialog.AddMedicineButton().click();
    ASSERT_EQ(store_.Medicines("Hof Lindenau").size(), 2u);
    ASSERT_EQ(dialog.MedicineTable().rowCount(), 1);
    EXPECT_EQ(dialog.MedicineTable().item(0, 2)->text(), "0,6 ml");

    dialog.VetEdit().setText("Dr. Vogt");
    dialog.AddReviewButton().click();
    const std::vector<FarmReview> reviews = store_.Reviews("Hof Lindenau");
    ASSERT_EQ(reviews.size(), 1u);
    EXPECT_EQ(reviews[0].date, QDate(2024, 3, 8));
    EXPECT_EQ(reviews[0].vet, "Dr. Vogt");
    EXPECT_EQ(dialog.ReviewTable().rowCount(), 1);
}

// Past due in red, due within 90 days in yellow, later without a mark.
TEST_F(FarmRecordsWindowTest, PersonsShowWhatIsDue) {
    PersonsPanel panel(store_, dialogs_, clock_, QLocale(QLocale::German));
    dialogs_.personEvents = {
        {"Anna Muster", PersonEventKind::Certified, QDate(2021, 1, 1), "SK-1", "", "", {}},
        {"Ben Kraus", PersonEventKind::Certified, QDate(2021, 5, 1), "SK-2", "", "", {}},
        {"Carla Weiß", PersonEventKind::Certified, QDate(2023, 1, 1), "SK-3", "", "", {}},
        {"Anna Muster", PersonEventKind::Certified, QDate(2024, 3, 1), "", "", "", {}}};
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(panel.Enter(PersonEventKind::Certified));
    }
    QTableWidget& table = panel.Table();
    ASSERT_EQ(table.rowCount(), 3);
    EXPECT_EQ(table.item(0, PersonsPanel::NextCheck)->text(), "01.01.24");
    const QColor passed = table.item(0, PersonsPanel::NextCheck)->background().color();
    const QColor soon = table.item(1, PersonsPanel::NextCourse)->background().color();
    EXPECT_GT(passed.red(), passed.green());
    EXPECT_GT(soon.green(), soon.blue());
    EXPECT_NE(passed, soon);
    EXPECT_EQ(table.item(2, PersonsPanel::NextCheck)->background().style(), Qt::NoBrush);
    EXPECT_EQ(table.item(0, PersonsPanel::Name)->background().style(), Qt::NoBrush);

    // A check done today moves Anna's next one five years on; the course stays due.
    ASSERT_TRUE(panel.Enter(PersonEventKind::Check));
    EXPECT_EQ(table.item(0, PersonsPanel::NextCheck)->text(), "01.03.29");
    EXPECT_EQ(table.item(0, PersonsPanel::NextCourse)->background().color(), passed);
    const std::vector<PersonEvent> stored = store_.PersonEvents();
    ASSERT_EQ(stored.size(), 4u);
    EXPECT_EQ(stored[3].kind, PersonEventKind::Check);
    EXPECT_FALSE(stored[3].user.isEmpty());
    EXPECT_FALSE(panel.Enter(PersonEventKind::Course));  // cancelled
}

// The window hands its dialogs through a guard of the archive's files: the farm's records and a
// person's entry reach the dialogs the user sees from the pages of the window itself.
TEST_F(FarmRecordsWindowTest, TheWindowsPagesOpenTheirDialogs) {
    const QString path = store_.Location();
    QStringList opened;
    auto window = MakeStoppedWindow(
        [] { return std::unique_ptr<TPCANBasic>(new ScriptedAdapter); }, clock_, dialogs_,
        QLocale(QLocale::German), {QStringLiteral("service")}, opened,
        [path] { return std::make_unique<SqliteArchive>(path); },
        [this] {
            return std::make_unique<QSettings>(dir_.filePath("kv4100.conf"), QSettings::IniFormat);
        });
    ArchivePage& page = *window->Archive();
    page.SetFarm("Hof Lindenau");
    ASSERT_TRUE(WaitForRead(page));
    page.FarmRecordsButton().click();
    EXPECT_EQ(dialogs_.farmRecordsOpened, QStringList{"Hof Lindenau"});

    dialogs_.personEvents = {
        {"Anna Muster", PersonEventKind::Certified, QDate(2021, 1, 1), "SK-1", "", "", {}}};
    auto* certified = window->findChild<QPushButton*>(QStringLiteral("spSachkundenachweis"));
    ASSERT_NE(certified, nullptr);
    certified->click();
    EXPECT_TRUE(dialogs_.personEvents.empty());
    ASSERT_EQ(store_.PersonEvents().size(), 1u);
}

}  // namespace
}  // namespace kv4100
