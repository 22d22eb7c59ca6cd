/*
 * Checks the per-thread application registry, with worker threads that register, look up and
 * unregister before joining. Together the tests cover per-thread isolation, the 20-slot limit and
 * which registration a thread's lookup and removal reach.
 */
#include <gtest/gtest.h>

#include <thread>

#include "KesTestApp.h"

namespace {

KesApp* AppSeenOnNewThread(KesApp* toRegister) {
    KesApp* seen = nullptr;
    std::thread([&] {
        if (toRegister) {
            KesSetApp(toRegister);
        }
        seen = KesGetApp();
        // Unregistering before the thread ends frees its slot for later tests.
        KesSetApp(nullptr);
    }).join();
    return seen;
}

TEST(KesAppRegistry, EachThreadSeesOnlyItsOwnApplication) {
    KesTestApp mine, theirs;
    EXPECT_EQ(KesGetApp(), nullptr);
    // Removing when nothing is registered for the thread changes nothing.
    KesSetApp(nullptr);  // no registration: nothing changes
    EXPECT_EQ(KesGetApp(), nullptr);

    KesTestAppRegistration registration(&mine);
    EXPECT_EQ(KesGetApp(), &mine);
    // A thread that registered nothing sees null, even while the main thread has a registration.
    EXPECT_EQ(AppSeenOnNewThread(nullptr), nullptr);
    EXPECT_EQ(AppSeenOnNewThread(&theirs), &theirs);
    EXPECT_EQ(KesGetApp(), &mine);

    KesSetApp(nullptr);
    EXPECT_EQ(KesGetApp(), nullptr);
}

TEST(KesAppRegistry, TwentySlotsThenRegistrationsAreDropped) {
    KesTestApp apps[20];
    KesTestApp late;
    KesTestAppRegistration registration(&apps[0]);
    for (int i = 1; i < 20; ++i) {
        KesSetApp(&apps[i]);
    }
    EXPECT_EQ(KesGetApp(), &apps[0]);  // a thread's first slot wins
    // All 20 slots are taken by this thread, so the new thread's registration is dropped and its
    // lookup finds nothing.
    EXPECT_EQ(AppSeenOnNewThread(&late), nullptr);

    KesSetApp(nullptr);  // frees the first slot, which the next thread takes
    // Slot 0 is now empty, so the lookup reaches apps[1] in slot 1; the new thread can then take
    // slot 0.
    EXPECT_EQ(KesGetApp(), &apps[1]);
    EXPECT_EQ(AppSeenOnNewThread(&late), &late);
}

TEST(KesAppRegistry, RegistrationsOfAThreadAreRemovedInOrder) {
    KesTestApp first, second;
    KesTestAppRegistration registration(&first);
    KesSetApp(&second);
    KesSetApp(nullptr);
    // The removal took slot 0 (first), so the lookup now finds second in slot 1.
    EXPECT_EQ(KesGetApp(), &second);
    KesSetApp(nullptr);
    EXPECT_EQ(KesGetApp(), nullptr);
}

}  // namespace
