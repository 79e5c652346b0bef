#include "platform/CombinedPermissions.h"

#include "platform/sim/SimPermissions.h"

#include <gtest/gtest.h>

using namespace tovaro;

TEST(CombinedPermissions, AnswersComeFromTheRemotesSideAndEventRequestsGoToThePostersSide)
{
    SimPermissions remote;
    SimPermissions events;
    remote.setBluetoothAuthorization(Permissions::BluetoothAuthorization::denied);
    remote.setInputMonitoringAccess(Permissions::InputMonitoringAccess::unknown);
    events.setBluetoothAuthorization(Permissions::BluetoothAuthorization::allowedAlways);
    CombinedPermissions combined(remote, events);
    EXPECT_EQ(combined.bluetoothAuthorization(), Permissions::BluetoothAuthorization::denied);
    EXPECT_EQ(combined.inputMonitoringAccess(), Permissions::InputMonitoringAccess::unknown);

    combined.promptForAccessibility();
    combined.requestPostEventAccess();
    combined.requestInputMonitoring();
    EXPECT_EQ(events.accessibilityPrompts(), 1u);
    EXPECT_EQ(events.postEventRequests(), 1u);
    EXPECT_EQ(events.inputMonitoringRequests(), 0u);
    EXPECT_EQ(remote.accessibilityPrompts(), 0u);
    EXPECT_EQ(remote.postEventRequests(), 0u);
    EXPECT_EQ(remote.inputMonitoringRequests(), 1u);
}
