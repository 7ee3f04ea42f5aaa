/*
 * Works out which language the interface uses and words the messages for bad input. The option is
 * taken out of the arguments first; its result, the environment text and the desktop's list then
 * go through one ordered choice. Nothing here installs or prints anything.
 */
#include "i18n/UiLanguage.h"

#include <QCoreApplication>

namespace kv4100 {

std::optional<UiLanguage> ParseLanguageName(const QString& name) {
    const QString n = name.trimmed().toLower();
    if (n == u"de") {
        return UiLanguage::German;
    }
    if (n == u"en") {
        return UiLanguage::English;
    }
    return std::nullopt;
}

LanguageOption TakeLanguageOption(QStringList& arguments) {
    static const QLatin1String withValue("--lang=");
    LanguageOption option;
    // The index moves only past an argument that stays, because a removal slides the next one into
    // its place. If --lang is given twice, the last one decides, also on whether the option is
    // wrong.
    for (int i = 0; i < arguments.size();) {
        int taken = 1;
        QString value;
        if (arguments[i] == u"--lang") {
            // The next argument is taken as the value whatever it holds. A trailing --lang leaves
            // the value empty, which parses as no language.
            if (i + 1 < arguments.size()) {
                value = arguments[i + 1];
                taken = 2;
            }
        } else if (arguments[i].startsWith(withValue)) {
            value = arguments[i].mid(withValue.size());
        } else {
            ++i;
            continue;
        }
        option.value = value;
        option.language = ParseLanguageName(value);
        option.wrong = !option.language;
        arguments.remove(i, taken);
    }
    return option;
}

UiLanguageChoice ChooseUiLanguage(const LanguageOption& option, const QString& environment,
                                  const QStringList& systemUiLanguages) {
    UiLanguageChoice choice;
    if (option.language) {
        choice.language = *option.language;
        return choice;
    }
    // A blank variable counts as unset and gives no warning.
    if (!environment.trimmed().isEmpty()) {
        if (const auto language = ParseLanguageName(environment)) {
            choice.language = *language;
            return choice;
        }
        choice.environmentUnknown = true;
    }
    // "de", "de-DE", "de-AT", "de-CH" all read German.
    const QString first = systemUiLanguages.value(0);
    const bool german = first.compare(QLatin1String("de"), Qt::CaseInsensitive) == 0 ||
                        first.startsWith(QLatin1String("de-"), Qt::CaseInsensitive) ||
                        first.startsWith(QLatin1String("de_"), Qt::CaseInsensitive);
    choice.language = german ? UiLanguage::German : UiLanguage::English;
    return choice;
}

QString LanguageOptionError(const LanguageOption& option) {
    return QCoreApplication::translate("UiLanguage", "--lang erwartet de oder en, nicht \"%1\".")
        .arg(option.value);
}

QString UnknownLanguageWarning(const QString& environment) {
    return QCoreApplication::translate("UiLanguage",
                                       "KV4100_LANG=\"%1\" ist unbekannt; erlaubt sind de und en.")
        .arg(environment);
}

}  // namespace kv4100
