/*
 * Checks that CombinedPermissions reads its answers from the first object it is given. It sends
 * each request to the side that owns it: event posting goes to the second object and remote access
 * to the first. Each side is a SimPermissions that counts the requests it receives.
 */
#include "platform/CombinedPermissions.h"

#include "platform/sim/SimPermissions.h"

#include <gtest/gtest.h>

using namespace tovaro;

TEST(CombinedPermissions, AnswersComeFromTheRemotesSideAndEventRequestsGoToThePostersSide)
{
    SimPermissions remote;
    SimPermissions events;
    remote.setBluetoothState(Permissions::BluetoothState::poweredOff);
    remote.setRemoteAccess(Permissions::RemoteAccess::unknown);
    events.setBluetoothState(Permissions::BluetoothState::available);
    // The events side reports available while the remote side reports poweredOff, so the answer
    // shows which side is read.
    CombinedPermissions combined(remote, events);
    EXPECT_EQ(combined.bluetoothState(), Permissions::BluetoothState::poweredOff);
    EXPECT_EQ(combined.remoteAccess(), Permissions::RemoteAccess::unknown);

    combined.requestEventPosting();
    combined.requestRemoteAccess();
    EXPECT_EQ(events.eventPostingRequests(), 1u);
    EXPECT_EQ(events.remoteAccessRequests(), 0u);
    EXPECT_EQ(remote.eventPostingRequests(), 0u);
    EXPECT_EQ(remote.remoteAccessRequests(), 1u);
}
