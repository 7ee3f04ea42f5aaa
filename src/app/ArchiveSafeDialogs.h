#pragma once

#include <functional>

#include "app/Dialogs.h"

namespace kv4100 {

// The window's dialogs with one more rule: a file chosen to be written is never the archive or
// one of the files beside it, under whatever name it was chosen. Such a choice is refused with
// a message and counts as cancelled.
class ArchiveSafeDialogs final : public Dialogs {
  public:
    // `archivePath` gives the archive's file; empty: none.
    ArchiveSafeDialogs(Dialogs& dialogs, std::function<QString()> archivePath)
        : dialogs_(dialogs), archivePath_(std::move(archivePath)) {}

    std::optional<QString> AskFile(FileDialog which, const QString& suggestedName) override;
    std::optional<QString> AskText(const QString& caption, const QString& prompt,
                                   const QString& initial) override {
        return dialogs_.AskText(caption, prompt, initial);
    }
    void ShowError(const QString& text) override { dialogs_.ShowError(text); }
    void ShowInformation(const QString& text) override { dialogs_.ShowInformation(text); }
    bool AskYesNo(const QString& caption, const QString& question) override {
        return dialogs_.AskYesNo(caption, question);
    }
    std::optional<DayEntry> AskComplications(const QString& title, const DayEntry& initial,
                                             const std::vector<TrainedPerson>& persons) override {
        return dialogs_.AskComplications(title, initial, persons);
    }
    std::optional<PersonEvent> AskPersonEvent(PersonEventKind kind,
                                              const std::vector<PersonDeadlines>& persons,
                                              QDate today) override {
        return dialogs_.AskPersonEvent(kind, persons, today);
    }
    void EditFarmRecords(ArchiveStore& store, const QString& farm, QDate today) override {
        dialogs_.EditFarmRecords(store, farm, today);
    }

  private:
    Dialogs& dialogs_;
    std::function<QString()> archivePath_;
};

}  // namespace kv4100
