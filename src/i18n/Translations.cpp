/*
 * Chooses the interface language at program start and loads the matching texts into the
 * application. SetUpUiLanguage strips the option from the arguments, chooses, installs and only
 * then prints, so its messages can appear in the chosen language. The application object must
 * exist first.
 */
#include "i18n/Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <cstdio>

namespace kv4100 {

bool InstallTranslations(UiLanguage language) {
    // The application owns the translator as its child, so it stays alive while installed.
    auto* translator = new QTranslator(QCoreApplication::instance());
    const bool loaded = language == UiLanguage::English
                            ? translator->load(QStringLiteral(":/i18n/kv4100_en.qm"))
                            : translator->load(QStringLiteral("qtbase_de"),
                                               QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    if (!loaded) {
        delete translator;
        // Without Qt's German texts the dialogs keep Qt's English buttons; nothing else changes.
        return language == UiLanguage::German;
    }
    QCoreApplication::installTranslator(translator);
    return true;
}

bool SetUpUiLanguage(QStringList& arguments, const char* programName) {
    const LanguageOption option = TakeLanguageOption(arguments);
    const QString environment = qEnvironmentVariable("KV4100_LANG");
    const UiLanguageChoice choice =
        ChooseUiLanguage(option, environment, QLocale::system().uiLanguages());
    InstallTranslations(choice.language);
    // A wrong option stops the setup and hides the environment warning; an unknown environment
    // value alone only warns.
    if (option.wrong) {
        std::fprintf(stderr, "%s: %s\n", programName, qPrintable(LanguageOptionError(option)));
        return false;
    }
    if (choice.environmentUnknown) {
        std::fprintf(stderr, "%s: %s\n", programName,
                     qPrintable(UnknownLanguageWarning(environment)));
    }
    return true;
}

}  // namespace kv4100
