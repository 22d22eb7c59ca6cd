#include <gtest/gtest.h>

#include "KesAutoPtr.h"

namespace {

struct Counted {
    explicit Counted(int& live) : rLive(live) { ++rLive; }
    ~Counted() { --rLive; }
    int& rLive;
};

}  // namespace

TEST(KesAutoPtrTest, DeletesWhatItHoldsUnlessHandedOver) {
    int live = 0;
    {
        KesAutoPtr<Counted> kept(new Counted(live));
        KesAutoPtr<Counted> handed(new Counted(live));
        EXPECT_EQ(live, 2);
        Counted* taken = handed.Release();
        EXPECT_EQ(handed.Get(), nullptr);
        delete taken;
        EXPECT_EQ(live, 1);
        kept.Reset(new Counted(live));  // the first one goes at once
        EXPECT_EQ(live, 1);
    }
    EXPECT_EQ(live, 0);
    KesAutoPtr<char> buffer(new char[64]);  // freed as an array (checked by the sanitizer build)
    buffer.Reset();
    EXPECT_EQ(buffer.Get(), nullptr);
}
