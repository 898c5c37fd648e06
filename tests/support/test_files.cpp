// Whole-file helpers of the tests.
#include "tests/support/test_files.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace vq::test {

// A missing or unreadable file gives an empty string.
std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, std::string_view bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A linear congruential step; the same size and seed always give the same bytes, each taken from
// bits 16 to 23 of the state.
std::string PseudoRandomBytes(std::size_t size, unsigned seed) {
    std::string bytes(size, '\0');
    for (char& c : bytes) {
        seed = seed * 1103515245u + 12345u;
        c = static_cast<char>(seed >> 16);
    }
    return bytes;
}

// VQ_TEST_DATA, when set, replaces "tests/data", which is relative to the working directory.
std::string DataPath(const std::string& name) {
    const char* root = std::getenv("VQ_TEST_DATA");
    return std::string(root ? root : "tests/data") + "/" + name;
}

bool HasControlBytes(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // CR counts as a line break only when LF follows it; a lone CR, a tab or DEL counts as a
        // control byte.
        const bool lineBreak =
            c == '\n' || (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n');
        if ((c < 0x20 || c == 0x7F) && !lineBreak)
            return true;
    }
    return false;
}

} // namespace vq::test
