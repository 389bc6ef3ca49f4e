/*
 * Tests CBaseRefCounter and TObject2. Release returns true only on the call that destroys the
 * object. Counts stay exact when several threads share an object. TObject2's last Release must
 * also survive a destructor that throws. Each test type counts its destructor runs in a
 * caller-owned int, so a test can see when the destructor ran and how often.
 */
#include "base/Object2.h"
#include "base/RefCounter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

struct Counted : CBaseRefCounter {
    explicit Counted(int* destroyed) : m_destroyed(destroyed) {}
    ~Counted() override { ++*m_destroyed; }
    int* m_destroyed;
};

struct Shared : TObject2 {
    Shared(int* destroyed, bool throwing) : m_destroyed(destroyed), m_throwing(throwing) {}
    // Destructors are implicitly noexcept, so noexcept(false) is what lets this throw leave the
    // destructor instead of calling std::terminate.
    ~Shared() noexcept(false) override {
        ++*m_destroyed;
        if (m_throwing) throw std::runtime_error("destructor failed");
    }
    int* m_destroyed;
    bool m_throwing;
};

TEST(RefCounter, ReleaseDestroysOnlyAtTheLastReference) {
    int destroyed = 0;
    auto* object = new Counted(&destroyed);
    object->AddRef();
    EXPECT_FALSE(object->Release());
    EXPECT_EQ(destroyed, 0);
    // One reference is left after the first Release.
    EXPECT_EQ(object->RefCount(), 1);
    EXPECT_TRUE(object->Release());
    EXPECT_EQ(destroyed, 1);
}

TEST(RefCounter, ConcurrentReferencesDestroyExactlyOnce) {
    int destroyed = 0;
    auto* object = new Counted(&destroyed);
    std::vector<std::thread> threads;
    // 8 threads each do 20000 AddRef/Release pairs. The initial reference is never released during
    // this, so the count never reaches 0 and must end at exactly 1.
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([object] {
            for (int i = 0; i < 20000; ++i) {
                object->AddRef();
                object->Release();
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(object->RefCount(), 1);
    EXPECT_TRUE(object->Release());
    EXPECT_EQ(destroyed, 1);
}

TEST(Object2, ReleaseDestroysOnlyAtTheLastReference) {
    int destroyed = 0;
    auto* object = new Shared(&destroyed, false);
    object->AddRef();
    EXPECT_FALSE(object->Release());
    EXPECT_EQ(destroyed, 0);
    EXPECT_TRUE(object->Release());
    EXPECT_EQ(destroyed, 1);
}

TEST(Object2, LastReleaseSwallowsAThrowingDestructor) {
    int destroyed = 0;
    auto* object = new Shared(&destroyed, true);
    bool result = false;
    // The last Release has to catch the destructor's throw, still return true and still free the
    // object.
    EXPECT_NO_THROW(result = object->Release());
    EXPECT_TRUE(result);
    EXPECT_EQ(destroyed, 1);  // and ASan sees no leak: the memory was freed
}

TEST(Object2, ConcurrentReleasesFromTwoThreadsDestroyOnce) {
    for (int round = 0; round < 200; ++round) {
        int destroyed = 0;
        auto* object = new Shared(&destroyed, false);
        // 100 extra references make 101. Two threads release 50 each, leaving 1, so no Release in
        // either thread may return true. The 200 rounds vary how the threads interleave.
        for (int i = 0; i < 100; ++i) object->AddRef();
        std::atomic<int> destroyers{0};
        auto releaseHalf = [&] {
            for (int i = 0; i < 50; ++i) {
                if (object->Release()) ++destroyers;
            }
        };
        std::thread other(releaseHalf);
        releaseHalf();
        other.join();
        EXPECT_EQ(destroyed, 0);
        EXPECT_TRUE(object->Release());
        EXPECT_EQ(destroyed, 1);
        EXPECT_EQ(destroyers.load(), 0);
    }
}

}  // namespace
