/*
 * Checks that bleUUIDEquals ignores letter case in full and short UUID strings, but still tells
 * apart a different digit, an extra digit, or an empty string.
 */
#include "platform/BleCentral.h"

#include <gtest/gtest.h>

using tovaro::bleUUIDEquals;

TEST(BleCentral, UUIDsCompareWithoutRegardToCase)
{
    EXPECT_TRUE(bleUUIDEquals("AB5E0001-5A21-4F05-BC7D-AF01F617B664", "ab5e0001-5a21-4f05-bc7d-af01f617b664"));
    EXPECT_TRUE(bleUUIDEquals("180F", "180f"));
    EXPECT_FALSE(bleUUIDEquals("AB5E0001-5A21-4F05-BC7D-AF01F617B664", "AB5E0002-5A21-4F05-BC7D-AF01F617B664"));
    EXPECT_FALSE(bleUUIDEquals("180F", "180F0"));
    EXPECT_FALSE(bleUUIDEquals("", "0"));
}
