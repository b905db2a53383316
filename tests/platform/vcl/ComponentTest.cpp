// Tests of the component base: ownership and the order of freeing.
#include "platform/vcl/Component.h"
#include "platform/vcl/Exceptions.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Records the order in which components die.
class Probe : public vcl::TComponent {
public:
    // The list is held by reference, so it must outlive the probe.
    Probe(vcl::TComponent* owner, int id, std::vector<int>& deaths)
        : TComponent(owner), id_(id), deaths_(deaths) {}
    // This body runs before the base destructor frees the owned components, so an owner is
    // recorded ahead of them.
    ~Probe() override { deaths_.push_back(id_); }

private:
    int id_;
    std::vector<int>& deaths_;
};

// Probe 2 goes first and takes its own probe 3 along, then 1 follows: 2, 3, 1. The count covers
// direct components only.
TEST(ComponentTest, OwnerFreesItsComponentsNewestFirst) {
    std::vector<int> deaths;
    {
        vcl::TComponent owner(nullptr);
        new Probe(&owner, 1, deaths);
        auto* second = new Probe(&owner, 2, deaths);
        new Probe(second, 3, deaths);
        EXPECT_EQ(owner.componentCount(), 2);
    }
    EXPECT_EQ(deaths, (std::vector<int>{2, 3, 1}));
}

TEST(ComponentTest, ComponentFreedEarlyLeavesItsOwner) {
    std::vector<int> deaths;
    vcl::TComponent owner(nullptr);
    auto* early = new Probe(&owner, 1, deaths);
    new Probe(&owner, 2, deaths);
    delete early;
    ASSERT_EQ(owner.componentCount(), 1);
    EXPECT_THROW(owner.componentAt(1), vcl::EListError);
}

// A negative index is printed with its sign.
TEST(ComponentTest, ListErrorNamesTheIndex) {
    EXPECT_STREQ(vcl::EListError(-3).what(), "List index out of bounds (-3)");
}

} // namespace
