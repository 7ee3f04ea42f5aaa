/*
 * Checks how the language of the user interface is settled in two steps. First --lang and its
 * value are taken out of the argument list, which is changed in place, so the rest of the program
 * does not meet them. The result then goes into the choice together with the environment's text
 * and the desktop's languages; an option that names a language wins, then the environment, then
 * the desktop, with English as the fallback.
 */
#include <gtest/gtest.h>

#include "i18n/UiLanguage.h"

namespace kv4100 {
namespace {

using Language = std::optional<UiLanguage>;
constexpr Language None = std::nullopt;

struct OptionCase {
    const char* name;
    QStringList arguments;
    Language language;
    // Set when --lang was given but its value, or the lack of one, names no language.
    bool wrong;
    // As typed, blanks included; the error text quotes it.
    QString value;
    QStringList remaining;  // what the program reads afterwards
};

// A later --lang replaces an earlier one whole: after xx and then en the language is English and
// wrong is false.
TEST(UiLanguage, TakeLanguageOptionRemovesEveryLangAndReadsItsValue) {
    const OptionCase cases[] = {
        {"absent", {"status", "--json"}, None, false, "", {"status", "--json"}},
        {"separate value",
         {"--lang", "en", "status"},
         UiLanguage::English,
         false,
         "en",
         {"status"}},
        {"joined value", {"status", "--lang=de"}, UiLanguage::German, false, "de", {"status"}},
        {"letter case and blanks", {"--lang", " EN "}, UiLanguage::English, false, " EN ", {}},
        {"unknown language", {"--lang", "fr", "status"}, None, true, "fr", {"status"}},
        // The word after --lang is its value, even when a command was meant.
        {"command taken as value", {"--lang", "status"}, None, true, "status", {}},
        {"no value at the end", {"status", "--lang"}, None, true, "", {"status"}},
        {"empty joined value", {"--lang=", "status"}, None, true, "", {"status"}},
        {"the last one counts",
         {"--lang", "xx", "status", "--lang=en"},
         UiLanguage::English,
         false,
         "en",
         {"status"}},
        {"a longer option is not --lang",
         {"--language", "en"},
         None,
         false,
         "",
         {"--language", "en"}},
    };
    for (const OptionCase& c : cases) {
        // A copy, as the call removes what it reads and the table is const.
        QStringList arguments = c.arguments;
        const LanguageOption option = TakeLanguageOption(arguments);
        EXPECT_EQ(option.language, c.language) << c.name;
        EXPECT_EQ(option.wrong, c.wrong) << c.name;
        EXPECT_EQ(option.value, c.value) << c.name;
        EXPECT_EQ(arguments, c.remaining) << c.name;
    }
}

struct ChoiceCase {
    const char* name;
    Language option;
    QString environment;
    QStringList system;
    UiLanguage expected;
    // Set for a text that names no language; a blank one is treated as not given.
    bool environmentUnknown;
};

// The desktop counts as German by its language part, not by its first letters: de, de-AT and de_CH
// do, del does not. A second desktop language is not looked at.
TEST(UiLanguage, OptionBeatsEnvironmentWhichBeatsTheDesktop) {
    using enum UiLanguage;
    const ChoiceCase cases[] = {
        {"option over environment and desktop", English, "de", {"de-DE"}, English, false},
        {"option German on an English desktop", German, "en", {"en-US"}, German, false},
        {"environment over desktop", None, "en", {"de-DE"}, English, false},
        {"environment in any case, with blanks", None, " DE ", {"en-US"}, German, false},
        {"unknown environment falls to the desktop", None, "fr", {"de-AT"}, German, true},
        {"unknown environment, English desktop", None, "deutsch", {"en-GB"}, English, true},
        {"blank environment is no choice", None, "  ", {"de"}, German, false},
        {"German desktop, plain", None, "", {"de"}, German, false},
        {"German desktop, Swiss with underscore", None, "", {"de_CH"}, German, false},
        {"only the first desktop language counts", None, "", {"en-GB", "de-DE"}, English, false},
        {"Delaware starts with de but is no German", None, "", {"del"}, English, false},
        {"every other language gets English", None, "", {"fr-FR"}, English, false},
        {"no desktop language", None, "", {}, English, false},
    };
    for (const ChoiceCase& c : cases) {
        LanguageOption option;
        option.language = c.option;
        const UiLanguageChoice choice = ChooseUiLanguage(option, c.environment, c.system);
        EXPECT_EQ(choice.language, c.expected) << c.name;
        EXPECT_EQ(choice.environmentUnknown, c.environmentUnknown) << c.name;
    }
}

// A wrong option carries no language, so the choice goes on as if it had not been given; the error
// text is asked for separately.
TEST(UiLanguage, AWrongOptionLeavesTheChoiceToEnvironmentAndDesktop) {
    QStringList arguments = {"--lang", "fr"};
    const LanguageOption option = TakeLanguageOption(arguments);
    EXPECT_EQ(ChooseUiLanguage(option, "en", {"de-DE"}).language, UiLanguage::English);
    EXPECT_EQ(ChooseUiLanguage(option, "", {"de-DE"}).language, UiLanguage::German);
    EXPECT_TRUE(LanguageOptionError(option).contains("\"fr\""));
}

}  // namespace
}  // namespace kv4100
