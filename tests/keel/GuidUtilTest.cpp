#include "keel/GuidUtil.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

TEST(GuidUtil, CreateGuidGivesUniqueUpperCaseVersion4Hex)
{
    std::set<std::string> seen;
    for (int i = 0; i < 5000; ++i) {
        const std::string guid = Keel::GuidUtil::CreateGuid();
        ASSERT_EQ(guid.size(), 32u) << guid;
        ASSERT_EQ(guid.find_first_not_of("0123456789ABCDEF"), std::string::npos) << guid;
        ASSERT_EQ(guid[12], '4') << guid;
        ASSERT_NE(std::string("89AB").find(guid[16]), std::string::npos) << guid;
        ASSERT_TRUE(seen.insert(guid).second) << "repeated " << guid;
    }
}
