#pragma once

#include <QString>
#include <QStringList>

#include "archive/SqliteArchive.h"
#include "sync/ArchiveSync.h"

namespace kv4100 {

// What taking an archive file into the laptop's archive did.
struct ImportOutcome {
    enum class Result {
        Done,           // everything new in the file is here now (or there was nothing new)
        Unreadable,     // the file is not there, cannot be read or is no archive
        SchemaDiffers,  // the file's schema is another program version's
        NotTaken,       // this archive could not take it all; what it took stays, run again
        Refused,        // a chain of the file does not verify or does not fit: nothing taken
    };
    Result result = Result::Done;
    QString message;      // one sentence that names the file
    QStringList details;  // why it was refused, a line each
    int readOuts = 0;
    int entries = 0;
    int64_t castrations = 0;  // castration records this archive did not hold before
};

// Takes into `here` everything the archive file `file` holds that `here` lacks, through the
// exchange of the server's sync: two laptops' archives, or a laptop's and a farm owner's export,
// become one; an empty archive becomes the file's restored copy (under an origin of its own).
// The file is only read. It is refused, and nothing taken, when a chain in it does not verify,
// when it carries this archive's own chain on (a copy of it kept recording elsewhere) or holds
// another read-out than this archive under a number of a chain. Taken twice, it adds nothing.
ImportOutcome ImportArchive(SqliteArchive& here, const QString& file,
                            const ArchiveSync::Progress& progress = {});

}  // namespace kv4100
