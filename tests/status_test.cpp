#include <gtest/gtest.h>

#include "system/os.h"

TEST(StatusTest, Placeholder)
{
    EXPECT_EQ(Ok, nullptr);
}
