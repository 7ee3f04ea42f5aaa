#pragma once

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTableWidget>
#include <QTest>
#include <deque>

#include "FakeClock.h"
#include "ScriptedAdapter.h"
#include "WidgetInput.h"
#include "app/ArchivePage.h"
#include "app/Shape.h"
#include "app/fMain.h"
#include "ui_fMain.h"

namespace kv4100 {

// Answers the window's dialogs in place of a user and keeps every message shown.
class ScriptedDialogs final : public Dialogs {
  public:
    // The answers to come, in order; a null QString stands for Cancel.
    std::deque<QString> files;
    std::deque<QString> texts;
    QStringList errors;
    QStringList infos;
    QStringList prompts;
    QStringList suggestedNames;  // what each file dialog offered
    std::deque<bool> answers;    // to questions; none left: No
    QStringList questions;
    // The complications dialog: what it opened with, and the answers to come (none left: Cancel).
    std::deque<DayEntry> dayEntries;
    std::vector<DayEntry> dayEntriesShown;
    QStringList dayTitles;
    std::vector<std::vector<TrainedPerson>> personsOffered;
    // A person's entry (none left: Cancel), and the farms whose records were opened.
    std::deque<PersonEvent> personEvents;
    QStringList farmRecordsOpened;

    std::optional<QString> AskFile(FileDialog, const QString& suggestedName) override {
        suggestedNames << suggestedName;
        return Next(files);
    }
    std::optional<QString> AskText(const QString& caption, const QString& prompt,
                                   const QString& initial) override {
        prompts << caption + u'|' + prompt + u'|' + initial;
        return Next(texts);
    }
    void ShowError(const QString& text) override { errors << text; }
    void ShowInformation(const QString& text) override { infos << text; }
    std::optional<DayEntry> AskComplications(const QString& title, const DayEntry& initial,
                                             const std::vector<TrainedPerson>& persons) override {
        dayTitles << title;
        dayEntriesShown.push_back(initial);
        personsOffered.push_back(persons);
        if (dayEntries.empty()) {
            return std::nullopt;
        }
        DayEntry answer = dayEntries.front();
        dayEntries.pop_front();
        return answer;
    }
    std::optional<PersonEvent> AskPersonEvent(PersonEventKind kind,
                                              const std::vector<PersonDeadlines>&, QDate) override {
        if (personEvents.empty()) {
            return std::nullopt;
        }
        PersonEvent answer = personEvents.front();
        personEvents.pop_front();
        answer.kind = kind;
        return answer;
    }
    void EditFarmRecords(ArchiveStore&, const QString& farm, QDate) override {
        farmRecordsOpened << farm;
    }
    bool AskYesNo(const QString& caption, const QString& question) override {
        questions << caption + u'|' + question;
        if (answers.empty()) {
            return false;
        }
        const bool yes = answers.front();
        answers.pop_front();
        return yes;
    }

  private:
    static std::optional<QString> Next(std::deque<QString>& q) {
        if (q.empty()) {
            return std::nullopt;
        }
        const QString answer = q.front();
        q.pop_front();
        if (answer.isNull()) {
            return std::nullopt;
        }
        return answer;
    }
};

inline const QColor Lime(0, 255, 0), Red(255, 0, 0), White(255, 255, 255), Yellow(255, 255, 0),
    Gray(128, 128, 128);

// A double-click on the parameter grid's current row: the user opens its value to change it.
inline void DoubleClickCurrentParam(TfrmMain& window) {
    QTableWidget& grid = *window.Form().grdParam;
    emit grid.cellDoubleClicked(grid.currentRow(), grid.currentColumn());
}

// Waits for the archive page's read under way, which runs in a thread of its own, to be shown;
// false when it has not ended within `ms`.
inline bool WaitForRead(const ArchivePage& page, int ms = 10000) {
    return QTest::qWaitFor([&page] { return !page.Reading(); }, ms);
}

// A window on the given adapter, clock and dialogs, not shown and with its timers stopped, so a
// test drives every tick itself. Documents it opens are noted in `opened`.
inline std::unique_ptr<TfrmMain> MakeStoppedWindow(
    std::function<std::unique_ptr<TPCANBasic>()> createAdapter, const Clock& clock,
    Dialogs& dialogs, const QLocale& locale, QStringList arguments, QStringList& opened,
    std::function<std::unique_ptr<SqliteArchive>()> openArchive = {},
    std::function<std::unique_ptr<QSettings>()> openSettings = {},
    std::function<QString()> documentsFolder = {}) {
    TfrmMain::Services s;
    s.openArchive = std::move(openArchive);
    s.openSettings = std::move(openSettings);
    s.documentsFolder = std::move(documentsFolder);
    s.createAdapter = std::move(createAdapter);
    s.clock = &clock;
    s.dialogs = &dialogs;
    s.locale = locale;
    s.arguments = std::move(arguments);
    s.openDocument = [&opened](const QString& path) {
        opened << path;
        return true;
    };
    auto window = std::make_unique<TfrmMain>(std::move(s));
    window->Timer1().stop();
    window->Timer2().stop();
    return window;
}

// A window on a scripted adapter and a fake clock, not shown and with its timers stopped, so a
// test drives every tick itself.
class WindowFixture {
  public:
    explicit WindowFixture(QStringList arguments = {}, QLocale locale = QLocale(QLocale::German))
        : adapter_(new ScriptedAdapter) {
        window = MakeStoppedWindow([this] { return std::unique_ptr<TPCANBasic>(adapter_); }, clock,
                                   dialogs, locale, std::move(arguments), opened);
    }

    ScriptedAdapter& Adapter() { return *adapter_; }
    Ui::TfrmMain& F() { return window->Form(); }

    // One main tick after the given time has passed.
    void Tick(std::chrono::milliseconds after = std::chrono::milliseconds(100)) {
        clock.Advance(after);
        FireTimer(window->Timer1());
    }
    void Receive(const CanMessage& m) { adapter_->incoming.push_back(m); }

    FakeClock clock;
    ScriptedDialogs dialogs;
    QStringList opened;
    std::unique_ptr<TfrmMain> window;

  private:
    ScriptedAdapter* adapter_;  // owned by the window
};

}  // namespace kv4100
