/*
 * Gives each test its own temporary root, exported as KES_ROOT, and resets the machine's test
 * state on both sides of the test. Helpers read and write host files and strip their write bits.
 */
#include "KesTestMachine.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>

#include "KesMachine.h"
#include "KesMachineTesting.h"

void KesTestMachine::SetUp() {
    std::random_device seed;
    // Two random_device draws make a name clash between parallel test runs unlikely.
    const auto name = "kes-test-" + std::to_string(seed()) + std::to_string(seed());
    root = std::filesystem::temp_directory_path() / name;
    std::filesystem::create_directories(root);
    setenv("KES_ROOT", root.c_str(), 1);
    // The reset runs after KES_ROOT points at the new root.
    kes::machine::ResetForTests();
}

void KesTestMachine::TearDown() {
    kes::machine::ResetForTests();
    std::error_code ignored;
    // Owner rights are restored on root before removal; the error_code overloads report failures
    // in ignored instead of throwing.
    std::filesystem::permissions(root, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(root, ignored);
    unsetenv("KES_ROOT");
}

std::filesystem::path KesTestMachine::Host(const std::string& windowsPath) const {
    return kes::machine::ToHost(windowsPath);
}

std::string KesReadHostFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void KesWriteHostFile(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    // Missing parent folders were created above, and trunc replaces any old content.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void KesMakeHostFileReadOnly(const std::filesystem::path& path) {
    using std::filesystem::perms;
    // Only the write bits are removed; read and execute bits stay as they were.
    std::filesystem::permissions(path,
                                 perms::owner_write | perms::group_write | perms::others_write,
                                 std::filesystem::perm_options::remove);
}
