#include "host/Gateway.h"

#include <gtest/gtest.h>

namespace {

TEST(Gateway, ComparesTheAccessTokenWhole)
{
    EXPECT_TRUE(frameworkhost::sameSecret("Bearer ABC", "Bearer ABC"));
    EXPECT_FALSE(frameworkhost::sameSecret("Bearer ABD", "Bearer ABC"));
    EXPECT_FALSE(frameworkhost::sameSecret("Bearer AB", "Bearer ABC"));
    EXPECT_FALSE(frameworkhost::sameSecret("Bearer ABCD", "Bearer ABC"));
    EXPECT_FALSE(frameworkhost::sameSecret("", "Bearer ABC"));
}

}  // namespace
