/*
 * Compares the committed demo image with the one the build assembled again from its source, and
 * skips when VELTO_DEMO_REBUILT is not defined.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {
std::vector<char> read_all(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    // A file that cannot be opened reads as an empty vector, so the size check below fails instead
    // of the comparison.
    return std::vector<char>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}
}  // namespace

// The committed demo image is what its source assembles to.
TEST(Demo, CommittedImageMatchesItsSource) {
#ifdef VELTO_DEMO_REBUILT
    std::vector<char> committed = read_all(std::string(VELTO_SOURCE_DIR) + "/demo/demo.nes");
    std::vector<char> rebuilt = read_all(VELTO_DEMO_REBUILT);
    // A 16-byte header, one 16 KB PRG bank and one 8 KB CHR bank make 24,592 bytes.
    ASSERT_EQ(committed.size(), 16u + 16384u + 8192u);
    EXPECT_EQ(committed, rebuilt);
#else
    GTEST_SKIP() << "cc65 not installed: the demo was not assembled again";
#endif
}
