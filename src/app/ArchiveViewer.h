#pragma once

#include <QMainWindow>
#include <QString>
#include <memory>

#include "app/ArchivePage.h"
#include "archive/SqliteArchive.h"

namespace kv4100 {

class StatusLine;

// A window of its own on another archive file, a backup or a farm owner's export, only for
// looking: the archive page on it, which changes nothing in the file, takes no download and notes
// no handover; its reports are printed all the same. The title and the line above the page name
// the file and say so. `kv4100 --archive FILE` opens one in place of the tool's window, so that a
// farm owner reads and prints the file with the tool; "Archiv öffnen …" one beside it.
class ArchiveViewer final : public QMainWindow {
    Q_OBJECT

  public:
    struct Services {
        QString path;
        Dialogs* dialogs = nullptr;    // nothing: the on-screen dialogs
        const Clock* clock = nullptr;  // the page's "today"
        QLocale locale = QLocale::system();
        std::function<bool(const QString& path)> openDocument;
    };

    explicit ArchiveViewer(Services services, QWidget* parent = nullptr);
    ~ArchiveViewer() override;

    ArchivePage& Page() { return *page_; }
    QLabel& Note() { return *note_; }
    // Why the file could not be opened; empty when it shows.
    const QString& Failure() const { return failure_; }

  private:
    void ShowStatus(const QString& text);

    Services services_;
    std::unique_ptr<Dialogs> ownDialogs_;
    std::unique_ptr<SqliteArchive> archive_;
    ArchivePage* page_ = nullptr;
    QLabel* note_ = nullptr;
    StatusLine* status_ = nullptr;
    QString failure_;
};

}  // namespace kv4100
