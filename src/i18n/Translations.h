#pragma once

#include <QStringList>

#include "i18n/UiLanguage.h"

namespace kv4100 {

// Installs the texts of `language` into the running application: for English the tool's own
// translation, for German Qt's German dialog texts (the buttons of file and message dialogs).
// Returns false when the tool's own English is missing from the build; the texts stay German.
bool InstallTranslations(UiLanguage language);

// What every program does first, once its application object exists: takes --lang out of
// `arguments`, chooses the language from it, KV4100_LANG and the desktop, and installs it.
// Messages go to standard error after the program's name; false means the option was wrong.
bool SetUpUiLanguage(QStringList& arguments, const char* programName);

}  // namespace kv4100
