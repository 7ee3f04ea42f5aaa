/*
 * Checks how ParseServerAddress turns a PostgreSQL URI into an address or refuses it with a German
 * reason in its error argument. One test reads accepted URIs back through the fields, Display and
 * DriverOptions; the other runs a table of refused ones. A refusal gives a false result, so the
 * first test asserts each address before it reads from it.
 */
#include <gtest/gtest.h>

#include "server/ServerAddress.h"

namespace kv4100 {
namespace {

// The URI as PostgreSQL's tools take it; host, port, database and user from its parts, libpq's
// options from its query, and the defaults that notice a network that is gone.
TEST(ServerAddress, TakesWhatMapsOntoLibpq) {
    QString error;
    const auto address = ParseServerAddress(
        "postgresql://anna@db.praxis:5433/kv4100?sslmode=verify-full&sslrootcert=/etc/ssl/"
        "praxis%20ca.pem&connect_timeout=3",
        &error);
    ASSERT_TRUE(address) << error.toStdString();
    EXPECT_EQ(address->host, "db.praxis");
    EXPECT_EQ(address->port, 5433);
    EXPECT_EQ(address->database, "kv4100");
    EXPECT_EQ(address->user, "anna");
    EXPECT_EQ(address->Display(), "anna@db.praxis:5433/kv4100");
    // The query's options come first, percent-decoded and in the URI's order, then the keepalive
    // defaults and the application name. Each value is single-quoted, with semicolons between the
    // options.
    EXPECT_EQ(address->DriverOptions(),
              "sslmode='verify-full';sslrootcert='/etc/ssl/praxis ca.pem';connect_timeout='3';"
              "keepalives_idle='30';keepalives_interval='10';keepalives_count='3';"
              "application_name='kv4100'");

    // Host loses the brackets of an IPv6 address and Display puts them back; %2D becomes a hyphen
    // and a missing port 5432.
    const auto plain = ParseServerAddress("postgres://[fd00::5]/praxis%2Darchiv", &error);
    ASSERT_TRUE(plain) << error.toStdString();
    EXPECT_EQ(plain->host, "fd00::5");
    EXPECT_EQ(plain->port, 5432);
    EXPECT_EQ(plain->database, "praxis-archiv");
    EXPECT_EQ(plain->user, QString());
    EXPECT_EQ(plain->Display(), "[fd00::5]:5432/praxis-archiv");

    // A quote or backslash in a value stays inside it.
    const auto quoted =
        ParseServerAddress("postgresql://db/kv4100?application_name=it%27s%5Cmine", &error);
    ASSERT_TRUE(quoted) << error.toStdString();
    // %27 is a quote and %5C a backslash; each gets a backslash in front, so the value reads
    // it\'s\\mine.
    EXPECT_TRUE(quoted->DriverOptions().startsWith("application_name='it\\'s\\\\mine';"))
        << quoted->DriverOptions().toStdString();
}

// Outside input that cannot be mapped is refused with a reason; a password is refused without
// repeating it.
TEST(ServerAddress, RefusesWhatItCannotMap) {
    // Each row pairs a URI with a part of its reason. %3B decodes to a semicolon, the separator in
    // DriverOptions, and %0A to a line break.
    const struct {
        const char* uri;
        const char* says;
    } cases[] = {
        {"", "keine Adresse der Form"},
        {"mysql://db/kv4100", "keine Adresse der Form"},
        {"db.praxis:5432/kv4100", "keine Adresse der Form"},
        {"postgresql://anna:geheim@db/kv4100", "enthält ein Kennwort"},
        {"postgresql:///kv4100", "fehlt der Rechner"},
        {"postgresql://db1,db2/kv4100", "keine Adresse der Form"},
        {"postgresql://db", "fehlt die Datenbank"},
        {"postgresql://db/", "fehlt die Datenbank"},
        {"postgresql://db/kv4100/extra", "fehlt die Datenbank"},
        {"postgresql://db/kv4100#x", "#-Teil"},
        {"postgresql://db/kv4100?password=geheim", "setzt password"},
        {"postgresql://db/kv4100?sslpassword=geheim", "setzt sslpassword"},
        {"postgresql://db/kv4100?host=/tmp", "setzt host"},
        {"postgresql://db/kv4100?client_encoding=latin1", "setzt client_encoding"},
        {"postgresql://db/kv4100?sslmode=require&sslmode=disable", "doppelt"},
        {"postgresql://db/kv4100?options=-c%20a%3D1%3Bb", "doppelt oder mit einem Wert"},
        {"postgresql://db/kv4100?application_name=a%0Ab", "doppelt oder mit einem Wert"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.uri);
        QString error;
        EXPECT_FALSE(ParseServerAddress(QString::fromUtf8(c.uri), &error));
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.says))) << error.toStdString();
        // Three rows carry this word as a password; the reason may name the option but not its
        // value.
        EXPECT_FALSE(error.contains("geheim"));
    }
}

}  // namespace
}  // namespace kv4100
