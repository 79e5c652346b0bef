/*
 * Checks the simulated login item: registering and unregistering switch its status and are
 * counted, an injected failure returns its text and leaves the status unchanged, and when approval
 * is required, a successful registration reports requiresApproval.
 */
#include "platform/sim/SimLoginItem.h"

#include <gtest/gtest.h>

using namespace tovaro;

TEST(SimLoginItem, RegisterEnablesAndUnregisterDisables)
{
    sim::SimLoginItem item;
    EXPECT_EQ(item.status(), LoginItem::Status::notRegistered);
    EXPECT_TRUE(item.registerApp().succeeded);
    EXPECT_EQ(item.status(), LoginItem::Status::enabled);
    EXPECT_TRUE(item.unregisterApp().succeeded);
    EXPECT_EQ(item.status(), LoginItem::Status::notRegistered);
    EXPECT_EQ(item.registerCount(), 1u);
    EXPECT_EQ(item.unregisterCount(), 1u);
}

TEST(SimLoginItem, AnInjectedFailureChangesNothingAndCarriesItsText)
{
    sim::SimLoginItem item;
    // Registration fails with this text until failWith is called again with nullopt.
    item.failWith("Operation not permitted");
    EXPECT_EQ(item.registerApp(), LoginItem::Result::failure("Operation not permitted"));
    EXPECT_EQ(item.status(), LoginItem::Status::notRegistered);
    item.failWith(std::nullopt);
    item.setRequiresApproval(true);
    EXPECT_TRUE(item.registerApp().succeeded);
    EXPECT_EQ(item.status(), LoginItem::Status::requiresApproval);
}
