/*
 * Checks that each SystemPermissionState's raw value is its Chinese badge text. fromRawValue turns
 * all four texts back into their states, but the English case name granted does not parse.
 */
#include "ui/SystemPermissionState.h"

#include <gtest/gtest.h>

using namespace tovaro;

TEST(SystemPermissionState, RawValuesAreTheBadgeTexts)
{
    EXPECT_EQ(rawValue(SystemPermissionState::granted), "已授权");
    EXPECT_EQ(rawValue(SystemPermissionState::denied), "未授权");
    EXPECT_EQ(rawValue(SystemPermissionState::restricted), "受限");
    EXPECT_EQ(rawValue(SystemPermissionState::notDetermined), "未询问");
    for (auto state : {SystemPermissionState::granted, SystemPermissionState::denied, SystemPermissionState::restricted,
             SystemPermissionState::notDetermined}) {
        EXPECT_EQ(fromRawValue<SystemPermissionState>(rawValue(state)), state);
    }
    EXPECT_FALSE(fromRawValue<SystemPermissionState>("granted"));
}
