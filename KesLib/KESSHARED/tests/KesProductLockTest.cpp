// One product's runs follow one another: another process naming the product
// in any letter case waits, one naming another product does not, and a
// product name as long as a key name takes a mutex too.
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "KesProductLock.h"
#include "KesTestMachine.h"

namespace {

class ProductLock : public KesTestMachine {};

// Whether another process gets the product's lock within 50 ms.
bool OtherProcessGets(const std::string& name) {
    const pid_t child = fork();
    if (child == 0)
        _exit(KesProductLock(name.c_str(), 50).IsHeld() ? 0 : 1);
    int status = 0;
    return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(ProductLock, KeepsOutOtherRunsOfTheSameProductOnly) {
    // Windows-1252: "Sample Saver ÿœ" and its upper case, as the registry folds it.
    const std::string name = "Sample Saver \xFF\x9C";
    const KesProductLock held(name.c_str());
    ASSERT_TRUE(held.IsHeld());
    EXPECT_FALSE(OtherProcessGets(name));
    EXPECT_FALSE(OtherProcessGets("SAMPLE SAVER \x9F\x8C"));
    EXPECT_TRUE(OtherProcessGets("Sample Show"));
}

TEST_F(ProductLock, AProductNamedAsLongAsAKeyMayBeHeld) {
    const std::string name(255, 'P');
    const KesProductLock held(name.c_str());
    ASSERT_TRUE(held.IsHeld());
    EXPECT_FALSE(OtherProcessGets(name));
    EXPECT_TRUE(OtherProcessGets(std::string(254, 'P')));
}

}  // namespace
