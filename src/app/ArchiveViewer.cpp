/*
 * Builds a window around one archive page that works on a look-only archive. The constructor opens
 * the file, fills the page's services, then adds the note, the page and the status line. A failed
 * open doesn't stop it: the message is kept in failure_, and the note and status line show that
 * instead of the usual text. Later messages from the page reach the status line through signals
 * and the saveLines callback.
 */
#include "app/ArchiveViewer.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QVBoxLayout>

#include "app/StatusLine.h"
#include "core/TextFile.h"

namespace kv4100 {

ArchiveViewer::ArchiveViewer(Services services, QWidget* parent)
    : QMainWindow(parent), services_(std::move(services)) {
    setObjectName(QStringLiteral("frmArchivAnsicht"));
    setAttribute(Qt::WA_DeleteOnClose);
    Dialogs* dialogs = services_.dialogs;
    if (!dialogs) {
        // The page and the saveLines callback keep using this pointer, so the fallback dialogs are
        // held in a member and not in a local.
        ownDialogs_ = std::make_unique<QtDialogs>(this);
        dialogs = ownDialogs_.get();
    }
    const QString file = QDir::toNativeSeparators(services_.path);
    setWindowTitle(tr("Archiv %1 – nur zum Ansehen – Kestrivon4100").arg(file));
    archive_ = std::make_unique<SqliteArchive>(services_.path, SqliteArchive::DefaultBusyTimeout,
                                               SqliteArchive::Use::LookOnly);
    if (const ArchiveOutcome opened = archive_->Open(); !opened.ok) {
        failure_ = opened.message;
    }

    ArchivePage::Services page;
    page.store = archive_.get();
    page.source = std::make_unique<ArchiveSource>(services_.path, SqliteArchive::Use::LookOnly);
    page.dialogs = dialogs;
    page.clock = services_.clock;
    page.locale = services_.locale;
    page.serviceMode = [] { return false; };
    // The callback uses status_, which is created further down, so it must not run before the
    // constructor has finished.
    page.saveLines = [this, dialogs](const QString& path, const QStringList& lines) {
        QString error;
        if (!SaveTextFile(path, lines, &error)) {
            dialogs->ShowError(error);
            return;
        }
        ShowStatus(tr("Gespeichert: %1")
                       .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath())));
    };
    page.openDocument = services_.openDocument;
    page.lookOnly = true;

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    note_ = new QLabel(central);
    note_->setObjectName(QStringLiteral("lbArchivNurAnsehen"));
    note_->setWordWrap(true);
    note_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    note_->setText(failure_.isEmpty()
                       ? tr("Archiv %1, nur zum Ansehen: hier ändert sich nichts, keine "
                            "Auslesung kommt hinein, und ein Nachweis als PDF wird gedruckt, ohne "
                            "als Übergabe vermerkt zu werden.")
                             .arg(file)
                       : failure_);
    layout->addWidget(note_);
    // The services own the source through a unique_ptr, so they can only be moved; `page` must not
    // be read afterwards.
    page_ = new ArchivePage(std::move(page), central);
    page_->setObjectName(QStringLiteral("tabArchiv"));
    layout->addWidget(page_, 1);
    setCentralWidget(central);
    status_ = new StatusLine(this);
    status_->setObjectName(QStringLiteral("stBar"));
    setStatusBar(status_);
    connect(page_, &ArchivePage::FileSaved, this, [this](const QString& path) {
        ShowStatus(tr("Gespeichert: %1")
                       .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath())));
    });
    connect(page_, &ArchivePage::Message, this, &ArchiveViewer::ShowStatus);
    ShowStatus(failure_.isEmpty() ? tr("Archiv %1 nur zum Ansehen geöffnet.").arg(file) : failure_);
    resize(900, 640);
}

// Members are destroyed before the QMainWindow base deletes its child widgets. Without this
// explicit delete archive_ would go first and leave the page with a dangling store.
ArchiveViewer::~ArchiveViewer() {
    // The page reads the archive until it goes.
    delete page_;
    page_ = nullptr;
}

void ArchiveViewer::ShowStatus(const QString& text) {
    status_->ShowStatus(text);
}

}  // namespace kv4100
