/*
 * Checks that CreateAdapter hands back an adapter even for a choice or options it cannot use, the
 * failure showing in the warning and in CAN_Initialize's result.
 */
#include <gtest/gtest.h>

#include "FakeClock.h"
#include "can/AdapterReason.h"
#include "startup/AdapterFactory.h"

namespace kv4100 {
namespace {

TEST(AdapterFactory, UnknownChoiceWarnsWithTheAcceptedFormsAndNeverOpens) {
    FakeClock clock;
    // Near misses of the accepted forms: a misspelt name, an interface with no prefix, and a colon
    // with nothing after or before it.
    for (const char* choice : {"pcna", "can0", "socketcan:", ":can0"}) {
        SCOPED_TRACE(choice);
        QString warning;
        auto adapter = CreateAdapter(QString::fromLatin1(choice), QString(), clock, &warning);
        ASSERT_TRUE(adapter);
        EXPECT_NE(adapter->CAN_Initialize(Pcan::FirstUsbChannel, Pcan::Baud250k), Pcan::Ok);
        // The adapter itself must give the same reason as the warning, so that code holding just
        // the adapter can still report it.
        const auto* reason = dynamic_cast<const AdapterReason*>(adapter.get());
        ASSERT_TRUE(reason);
        EXPECT_EQ(reason->FailureReason(), warning);
        for (const char* form : {"pcan", "sim", "socketcan:can0", "virtualcan:can0"}) {
            EXPECT_TRUE(warning.contains(QLatin1String(form))) << warning.toStdString();
        }
    }
}

TEST(AdapterFactory, SimulatedDeviceOpensAndBadOptionsAreReported) {
    FakeClock clock;
    QString warning;
    auto sim = CreateAdapter(QStringLiteral("sim"), QStringLiteral("seed=3"), clock, &warning);
    EXPECT_TRUE(warning.isEmpty());
    EXPECT_EQ(sim->CAN_Initialize(Pcan::FirstUsbChannel, Pcan::Baud250k), Pcan::Ok);

    // The warning was checked to be empty above, so the text found below comes from this call.
    auto broken =
        CreateAdapter(QStringLiteral("SIM"), QStringLiteral("loss=lots"), clock, &warning);
    EXPECT_TRUE(warning.contains(QLatin1String("KV4100_SIM"))) << warning.toStdString();
    EXPECT_NE(broken->CAN_Initialize(Pcan::FirstUsbChannel, Pcan::Baud250k), Pcan::Ok);
}

}  // namespace
}  // namespace kv4100
