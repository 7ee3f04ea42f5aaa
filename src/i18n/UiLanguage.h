#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace kv4100 {

// The language of the window, the command line's messages and the simulator's. German is the
// language the texts are written in; English comes from the translation.
enum class UiLanguage { German, English };

std::optional<UiLanguage> ParseLanguageName(const QString& name);

// "--lang de|en" or "--lang=de|en" as found on a command line.
struct LanguageOption {
    std::optional<UiLanguage> language;  // unset when the option is not given or wrong
    bool wrong = false;                  // given without a value or with an unknown one
    QString value;                       // what was given, for the message
};

// Takes every --lang out of `arguments`, so that what remains is what the program always read.
LanguageOption TakeLanguageOption(QStringList& arguments);

struct UiLanguageChoice {
    UiLanguage language = UiLanguage::German;
    bool environmentUnknown = false;  // KV4100_LANG named no language and was passed over
};

// The option wins over KV4100_LANG, which wins over the desktop's first UI language: German
// stays German, every other language gets English.
UiLanguageChoice ChooseUiLanguage(const LanguageOption& option, const QString& environment,
                                  const QStringList& systemUiLanguages);

// The messages for a wrong option and an unknown KV4100_LANG, in the installed language.
QString LanguageOptionError(const LanguageOption& option);
QString UnknownLanguageWarning(const QString& environment);

}  // namespace kv4100
