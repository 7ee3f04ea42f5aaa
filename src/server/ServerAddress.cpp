#include "server/ServerAddress.h"

#include <QCoreApplication>
#include <QUrl>
#include <QUrlQuery>
#include <algorithm>
#include <array>

namespace kv4100 {
namespace {

constexpr int DefaultPort = 5432;

// libpq's connection parameters a URI may set. Host, port, database and user come from the URI
// itself; the passwords never come from it, and the client encoding is the driver's.
constexpr std::array PassedOn = {
    "application_name",
    "channel_binding",
    "connect_timeout",
    "gssencmode",
    "gsslib",
    "hostaddr",
    "keepalives",
    "keepalives_count",
    "keepalives_idle",
    "keepalives_interval",
    "krbsrvname",
    "options",
    "passfile",
    "requirepeer",
    "ssl_max_protocol_version",
    "ssl_min_protocol_version",
    "sslcert",
    "sslcompression",
    "sslcrl",
    "sslcrldir",
    "sslkey",
    "sslmode",
    "sslrootcert",
    "sslsni",
    "target_session_attrs",
    "tcp_user_timeout",
};

// Set unless the URI sets them: a server that is gone shows within seconds instead of the
// minutes TCP would wait.
constexpr std::array<std::pair<const char*, const char*>, 5> Defaults = {{
    {"connect_timeout", "10"},
    {"keepalives_idle", "30"},
    {"keepalives_interval", "10"},
    {"keepalives_count", "3"},
    {"application_name", "kv4100"},
}};

struct AddressText {
    Q_DECLARE_TR_FUNCTIONS(ServerAddress)
};

// A value libpq reads between single quotes, as the driver passes the options on.
QString Quoted(QString value) {
    value.replace(u'\\', QStringLiteral("\\\\"));
    value.replace(u'\'', QStringLiteral("\\'"));
    return u'\'' + value + u'\'';
}

}  // namespace

std::chrono::seconds ServerWaitFromEnvironment() {
    bool given = false;
    const int seconds = qEnvironmentVariableIntValue("KV4100_SERVER_WAIT", &given);
    return given && seconds > 0 ? std::chrono::seconds(seconds) : DefaultServerWait;
}

QString ServerAddress::Display() const {
    const QString shownHost = host.contains(u':') ? u'[' + host + u']' : host;
    return (user.isEmpty() ? QString() : user + u'@') + shownHost + u':' + QString::number(port) +
           u'/' + database;
}

QString ServerAddress::Identity() const {
    return host.toLower() + u'/' + database;
}

QString ServerAddress::DriverOptions() const {
    QStringList pairs;
    for (const auto& [key, value] : options) {
        pairs << key + u'=' + Quoted(value);
    }
    for (const auto& [key, value] : Defaults) {
        const QString name = QString::fromLatin1(key);
        if (std::none_of(options.begin(), options.end(),
                         [&](const auto& option) { return option.first == name; })) {
            pairs << name + u'=' + Quoted(QString::fromLatin1(value));
        }
    }
    return pairs.join(u';');
}

std::optional<ServerAddress> ParseServerAddress(const QString& uri, QString* error) {
    const auto fail = [error](const QString& why) {
        if (error) {
            *error = why;
        }
        return std::nullopt;
    };
    const QUrl url(uri.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != u"postgresql" && scheme != u"postgres")) {
        return fail(
            AddressText::tr("Die Adresse des Archiv-Servers ist keine Adresse der Form "
                            "postgresql://benutzer@rechner:5432/datenbank."));
    }
    // Said without repeating the address, which holds the password.
    if (!url.password().isEmpty()) {
        return fail(
            AddressText::tr("Die Adresse des Archiv-Servers enthält ein Kennwort. Das Kennwort "
                            "gehört in ~/.pgpass oder PGPASSWORD, nicht in die Adresse."));
    }
    ServerAddress address;
    address.host = url.host(QUrl::FullyDecoded);
    if (address.host.isEmpty() || address.host.contains(u',')) {
        return fail(
            AddressText::tr("In der Adresse des Archiv-Servers fehlt der Rechner, oder sie nennt "
                            "mehrere."));
    }
    address.port = url.port(DefaultPort);
    address.user = url.userName(QUrl::FullyDecoded);
    // One path segment, the database; decoded only after it was split off.
    const QString path = url.path(QUrl::FullyEncoded);
    if (!path.startsWith(u'/') || path.size() < 2 || path.indexOf(u'/', 1) >= 0) {
        return fail(
            AddressText::tr("In der Adresse des Archiv-Servers fehlt die Datenbank (…/kv4100)."));
    }
    address.database = QUrl::fromPercentEncoding(path.mid(1).toUtf8());
    if (url.hasFragment()) {
        return fail(
            AddressText::tr("Die Adresse des Archiv-Servers endet mit einem #-Teil, "
                            "den das Programm nicht kennt."));
    }
    const QUrlQuery query(url);
    for (const auto& item : query.queryItems(QUrl::FullyDecoded)) {
        // Plain names, not a structured binding: clang before 16 cannot capture those.
        const QString& key = item.first;
        const QString& value = item.second;
        const bool known = std::any_of(PassedOn.begin(), PassedOn.end(), [&](const char* name) {
            return key == QLatin1String(name);
        });
        if (!known) {
            return fail(AddressText::tr(
                            "Die Adresse des Archiv-Servers setzt %1; das gibt das Programm nicht "
                            "an den Server weiter.")
                            .arg(key));
        }
        const bool seen = std::any_of(address.options.begin(), address.options.end(),
                                      [&](const auto& option) { return option.first == key; });
        // The driver turns every ';' into the space between two options.
        const bool unusable =
            value.contains(u';') ||
            std::any_of(value.begin(), value.end(), [](QChar c) { return c.unicode() < 0x20; });
        if (seen || unusable) {
            return fail(
                AddressText::tr("Die Adresse des Archiv-Servers setzt %1 doppelt oder mit einem "
                                "Wert, den das Programm nicht weitergeben kann.")
                    .arg(key));
        }
        address.options.append({key, value});
    }
    return address;
}

}  // namespace kv4100
