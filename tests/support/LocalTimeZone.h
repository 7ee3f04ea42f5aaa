#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <ctime>

namespace kv4100 {

// Makes the named zone this process's local time zone while it lives, then restores the one
// before; Qt reads the TZ variable again for every local date-time.
class ScopedLocalTimeZone {
  public:
    explicit ScopedLocalTimeZone(const char* zone)
        : hadZone_(qEnvironmentVariableIsSet("TZ")), previous_(qgetenv("TZ")) {
        qputenv("TZ", zone);
        tzset();
    }
    ~ScopedLocalTimeZone() {
        if (hadZone_) {
            qputenv("TZ", previous_);
        } else {
            qunsetenv("TZ");
        }
        tzset();
    }
    ScopedLocalTimeZone(const ScopedLocalTimeZone&) = delete;
    ScopedLocalTimeZone& operator=(const ScopedLocalTimeZone&) = delete;

  private:
    bool hadZone_;
    QByteArray previous_;
};

}  // namespace kv4100
