// Whole-file reads and writes for tests, and the path of a fixture under tests/data.
#pragma once

#include <string>
#include <string_view>

namespace vq::test {

// The file's bytes; empty when it cannot be read.
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, std::string_view bytes);
// size bytes that do not compress, the same for the same seed.
std::string PseudoRandomBytes(std::size_t size, unsigned seed);
// $VQ_TEST_DATA/name.
std::string DataPath(const std::string& name);
// Whether text holds a control character other than a line feed or the carriage return of a
// CR LF pair: what a hostile server must not get onto a terminal or into a log line.
bool HasControlBytes(std::string_view text);

} // namespace vq::test
