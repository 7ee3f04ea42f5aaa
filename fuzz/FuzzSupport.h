#pragma once

#include <QString>
#include <optional>

#include "app/Dialogs.h"

namespace kv4100 {

// The one application object Qt's widgets need, on the offscreen platform. The print report
// goes to the current directory: run the fuzzers in a folder of their own (scripts/fuzz.sh does).
void StartQtForFuzzing();

// A folder for the files the window is told to write and read.
QString FuzzFolder();

// Answers the window's dialogs in place of a user: every file lies in FuzzFolder(), the value
// dialog answers whatever text the fuzzer chose last, a question whatever it chose last too,
// messages are dropped.
class FuzzDialogs final : public Dialogs {
  public:
    std::optional<QString> answerText;
    bool answerYes = false;

    std::optional<QString> AskFile(FileDialog which, const QString& suggestedName) override;
    std::optional<QString> AskText(const QString&, const QString&, const QString&) override {
        return answerText;
    }
    void ShowError(const QString&) override {}
    void ShowInformation(const QString&) override {}
    bool AskYesNo(const QString&, const QString&) override { return answerYes; }
    std::optional<DayEntry> AskComplications(const QString&, const DayEntry&,
                                             const std::vector<TrainedPerson>&) override {
        return std::nullopt;
    }
    std::optional<PersonEvent> AskPersonEvent(PersonEventKind, const std::vector<PersonDeadlines>&,
                                              QDate) override {
        return std::nullopt;
    }
    void EditFarmRecords(ArchiveStore&, const QString&, QDate) override {}
};

}  // namespace kv4100
