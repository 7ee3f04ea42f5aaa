#include <gtest/gtest.h>
#include <QApplication>

#include "core/RegexJit.h"

// Widgets, timers and the CAN bus plugins need an application object; tests run offscreen, in the
// C locale with UTF-8 file names, and see the German texts the sources hold. The programs a test
// starts inherit the same. A variable already set is left as it is. Regular expressions match
// as in the window, interpreted under mingw-w64 (core/RegexJit.h).
int main(int argc, char** argv) {
    kv4100::TurnOffRegexJitUnderMingw();
    const auto setIfUnset = [](const char* name, const char* value) {
        if (qEnvironmentVariableIsEmpty(name)) {
            qputenv(name, value);
        }
    };
    setIfUnset("QT_QPA_PLATFORM", "offscreen");
    setIfUnset("LC_ALL", "C.UTF-8");
    setIfUnset("KV4100_LANG", "de");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
