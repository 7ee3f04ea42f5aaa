#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "archive/ArchiveStore.h"
#include "archive/DayComplications.h"
#include "archive/PersonDeadlines.h"

class QWidget;

namespace kv4100 {

// The tool's modal dialogs. The window asks through this interface so that tests can answer
// in place of a user.
class Dialogs {
  public:
    enum class FileDialog {
        SaveCSV,
        SaveParam,
        OpenParam,
        SavePdf,
        SaveTrace,
        SavePng,
        SaveServiceReport,
        SaveArchiveBackup,
        SaveArchiveExport,
        OpenArchive,
        ImportArchive,
        SaveDrugLog
    };

    virtual ~Dialogs() = default;
    // The chosen file, or nothing when the user cancelled. A save dialog opens with
    // `suggestedName` as the file's name.
    virtual std::optional<QString> AskFile(FileDialog which, const QString& suggestedName) = 0;
    // The edited text, or nothing on Cancel.
    virtual std::optional<QString> AskText(const QString& caption, const QString& prompt,
                                           const QString& initial) = 0;
    virtual void ShowError(const QString& text) = 0;
    virtual void ShowInformation(const QString& text) = 0;
    // True for Yes; No is the default answer.
    virtual bool AskYesNo(const QString& caption, const QString& question) = 0;

    // A working day's complications, person and note as entered, or nothing on Cancel.
    struct DayEntry {
        DayComplications complications;
        QString note;
    };
    // `title` names the machine and the day; `persons`: those to pick from.
    virtual std::optional<DayEntry> AskComplications(const QString& title, const DayEntry& initial,
                                                     const std::vector<TrainedPerson>& persons) = 0;

    // A trained person's certificate, check or course as entered, or nothing on Cancel; the
    // persons entered so far to pick from.
    virtual std::optional<PersonEvent> AskPersonEvent(PersonEventKind kind,
                                                      const std::vector<PersonDeadlines>& persons,
                                                      QDate today) = 0;
    // The farm's medicines and reviews, seen and entered into `store` until the dialog is
    // closed.
    virtual void EditFarmRecords(ArchiveStore& store, const QString& farm, QDate today) = 0;
};

// The dialogs on screen, with the titles, filters and default extensions of the layout.
class QtDialogs final : public Dialogs {
  public:
    explicit QtDialogs(QWidget* parent) : parent_(parent) {}
    std::optional<QString> AskFile(FileDialog which, const QString& suggestedName) override;
    std::optional<QString> AskText(const QString& caption, const QString& prompt,
                                   const QString& initial) override;
    void ShowError(const QString& text) override;
    void ShowInformation(const QString& text) override;
    bool AskYesNo(const QString& caption, const QString& question) override;
    std::optional<DayEntry> AskComplications(const QString& title, const DayEntry& initial,
                                             const std::vector<TrainedPerson>& persons) override;
    std::optional<PersonEvent> AskPersonEvent(PersonEventKind kind,
                                              const std::vector<PersonDeadlines>& persons,
                                              QDate today) override;
    void EditFarmRecords(ArchiveStore& store, const QString& farm, QDate today) override;

  private:
    QWidget* parent_;
};

}  // namespace kv4100
