// The chosen language's strings as the first answer of the program's text lookup, each one only
// where it is safe to use in place of the built-in text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class CVQLng;

namespace vq {

// The printf placeholders of a text in their order ("%s", "%-10d", "%.2f"; "%%" is text).
std::vector<std::string> PrintfPlaceholders(std::string_view text);

// A translation may stand for the built-in text: it has the same placeholders in the same order
// (a language file from elsewhere must not make the program format with arguments it lacks).
bool SamePlaceholders(std::string_view builtin, std::string_view translated);

// Puts the language's strings before the built-in ones, identifier by identifier; a string with
// other placeholders than the built-in one is left out. nullptr: the built-in texts alone.
// Returns the number of strings taken from the language.
std::size_t UseLanguage(const CVQLng* language);

} // namespace vq
