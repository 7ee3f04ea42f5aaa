#include "core/Provenance.h"

#include <QDir>
#include <QSysInfo>

namespace kv4100 {

QString ThisUser() {
    for (const char* variable : {"USER", "USERNAME", "LOGNAME"}) {
        const QString name = qEnvironmentVariable(variable);
        if (!name.isEmpty()) {
            return name;
        }
    }
    // A service may run without them; its home folder is named after the account.
    return QDir::home().dirName();
}

QString ThisComputer() {
    return QSysInfo::machineHostName();
}

Provenance ProvenanceAt(const QDateTime& pcTime) {
    // The offset goes with the time so that times in summer and in winter stay in order when
    // read elsewhere.
    return {pcTime.toOffsetFromUtc(pcTime.offsetFromUtc()), ThisComputer(), ThisUser()};
}

}  // namespace kv4100
