/*
 * Sets an environment variable only where it is unset, so a user's choice stands.
 */
#include "core/RegexJit.h"

#include <QByteArray>
#include <QtGlobal>

namespace kv4100 {

void TurnOffRegexJitUnderMingw() {
#ifdef __MINGW32__
    if (!qEnvironmentVariableIsSet("QT_ENABLE_REGEXP_JIT")) {
        qputenv("QT_ENABLE_REGEXP_JIT", "0");
    }
#endif
}

}  // namespace kv4100
