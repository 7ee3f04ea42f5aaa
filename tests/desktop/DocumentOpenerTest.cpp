/*
 * Checks how a document path becomes a shell request: the folder part is cut off and kept as
 * working directory only if it exists, and file URLs with blanks are put in quotes. The first two
 * tests cover cutting and quoting alone, the third both together in PrepareShellOpen, which asks
 * the Exists function passed to it about folders.
 */
#include <gtest/gtest.h>

#include <QSet>

#include "desktop/DocumentOpener.h"

namespace kv4100 {
namespace {

TEST(DocumentOpener, DirectoryPartFollowsTheShellsRules) {
    const struct {
        const char* path;
        const char* directory;
    } cases[] = {
        {"C:\\Daten\\x.htm", "C:\\Daten"},
        {"C:\\x.htm", "C:\\"},
        {"D:x.htm", "D:"},
        {"x.htm", ""},
        {"C:/Daten/x.htm", "C:/Daten"},
        {"\\\\server\\share\\x.htm", "\\\\server\\share"},
        {"\\x.htm", "\\"},
        {"file:///C:/Mein Ordner/x.htm", "file:///C:/Mein Ordner"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DirectoryPartOf(QString::fromUtf8(c.path)), QString::fromUtf8(c.directory))
            << c.path;
    }
}

TEST(DocumentOpener, OnlyFileUrlsWithBlanksAreQuoted) {
    // The prefix counts in upper or lower case but needs three slashes, so file:/C:/a b.htm stays
    // bare, as does a plain path with blanks.
    const struct {
        const char* text;
        const char* passed;
    } cases[] = {
        {"file:///C:/Mein Ordner/x.htm", "\"file:///C:/Mein Ordner/x.htm\""},
        {"FILE:///C:/Mein Ordner/x.htm", "\"FILE:///C:/Mein Ordner/x.htm\""},
        {"File:///C:/a b.htm", "\"File:///C:/a b.htm\""},
        {"file:///C:/Daten/x.htm", "file:///C:/Daten/x.htm"},
        {"C:\\Mein Ordner\\x.htm", "C:\\Mein Ordner\\x.htm"},
        {"file:/C:/a b.htm", "file:/C:/a b.htm"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QuoteForShell(QString::fromUtf8(c.text)), QString::fromUtf8(c.passed)) << c.text;
    }
}

// Only these folders exist on the pretended machine.
bool Exists(const QString& directory) {
    // The URL stands here without quotes although the request carries it quoted: the folder is
    // looked up before quoting.
    static const QSet<QString> folders = {"C:\\Daten", "C:\\", "C:\\Mein Ordner",
                                          "file:///C:/Mein Ordner", "D:"};
    return folders.contains(directory);
}

TEST(DocumentOpener, RequestCarriesPathAndExistingWorkingDirectory) {
    // C:\Fehlt is unknown to Exists, so its file is still requested, but with an empty working
    // directory.
    const struct {
        const char* path;
        const char* file;
        const char* directory;
    } cases[] = {
        {"C:\\Daten\\Bericht.htm", "C:\\Daten\\Bericht.htm", "C:\\Daten"},
        {"C:\\Mein Ordner\\Bericht.htm", "C:\\Mein Ordner\\Bericht.htm", "C:\\Mein Ordner"},
        {"C:\\Fehlt\\Bericht.htm", "C:\\Fehlt\\Bericht.htm", ""},
        {"Print_241224.htm", "Print_241224.htm", ""},
        {"C:\\x.htm", "C:\\x.htm", "C:\\"},
        {"D:x.htm", "D:x.htm", "D:"},
        // The folder part of a bare drive is the whole path, which is no working directory.
        {"D:", "D:", ""},
        {"file:///C:/Mein Ordner/x.htm", "\"file:///C:/Mein Ordner/x.htm\"",
         "\"file:///C:/Mein Ordner\""},
    };
    for (const auto& c : cases) {
        const auto request = PrepareShellOpen(QString::fromUtf8(c.path), Exists);
        // Ends the test before an empty optional would be dereferenced below.
        ASSERT_TRUE(request.has_value()) << c.path;
        EXPECT_EQ(request->file, QString::fromUtf8(c.file)) << c.path;
        EXPECT_EQ(request->workingDirectory, QString::fromUtf8(c.directory)) << c.path;
    }
}

TEST(DocumentOpener, EmptyPathStartsNothing) {
    EXPECT_FALSE(PrepareShellOpen(QString(), Exists).has_value());
    EXPECT_FALSE(ShellOpenDocument(QString()));
}

}  // namespace
}  // namespace kv4100
