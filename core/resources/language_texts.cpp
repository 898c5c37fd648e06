// The language's strings, checked once when the language is chosen and then looked up from any
// thread without a file in between.
#include "core/resources/language_texts.h"

#include "core/resources/language_file.h"
#include "core/resources/string_table.h"

#include <cctype>
#include <memory>
#include <unordered_map>

namespace {

// The flag characters that may follow "%" and the length modifiers that may precede the
// conversion. Doubled modifiers such as "ll" are taken by repeating the scan.
constexpr std::string_view kFlags = "-+ #0'";
constexpr std::string_view kLengths = "hlLqjzt";

// Skips a width or a precision. "*" counts as part of it, so "%*d" is recorded as "%*d".
std::size_t SkipDigits(std::string_view text, std::size_t at) {
    while (at < text.size() &&
           (std::isdigit(static_cast<unsigned char>(text[at])) || text[at] == '*'))
        ++at;
    return at;
}

} // namespace

namespace vq {

std::vector<std::string> PrintfPlaceholders(std::string_view text) {
    std::vector<std::string> found;
    for (std::size_t at = text.find('%'); at != std::string_view::npos; at = text.find('%', at)) {
        std::size_t end = at + 1;
        // "%%" is literal text and is not recorded: "100%% %d" gives only "%d".
        if (end < text.size() && text[end] == '%') {
            at = end + 1;
            continue;
        }
        while (end < text.size() && kFlags.find(text[end]) != std::string_view::npos)
            ++end;
        end = SkipDigits(text, end);
        if (end < text.size() && text[end] == '.')
            end = SkipDigits(text, end + 1);
        while (end < text.size() && kLengths.find(text[end]) != std::string_view::npos)
            ++end;
        // Any character is taken as the conversion without checking it. A "%" at the very end of
        // the text is recorded alone, as "%".
        if (end < text.size())
            ++end; // the conversion
        found.emplace_back(text.substr(at, end - at));
        at = end;
    }
    return found;
}

bool SamePlaceholders(std::string_view builtin, std::string_view translated) {
    // Placeholders are compared as exact text, so "%5d" against "%d", or "%i" against "%d",
    // refuses the translation.
    return PrintfPlaceholders(builtin) == PrintfPlaceholders(translated);
}

std::size_t UseLanguage(const CVQLng* language) {
    // With no loaded language the override is removed, and only the built-in texts answer.
    if (!language || !language->IsLoaded()) {
        VQSetTextOverride({});
        return 0;
    }
    // The map is shared with the lambda through the pointer. It is filled here and only read
    // afterwards.
    auto texts = std::make_shared<std::unordered_map<int, std::string>>();
    for (int id : VQStringIds()) {
        std::optional<std::string> text = language->Text(id);
        // An empty text is one the translator has not written yet.
        if (text && !text->empty() && SamePlaceholders(VQBuiltinText(id), *text))
            texts->emplace(id, std::move(*text));
    }
    const std::size_t count = texts->size();
    // The lambda answers nullopt for an identifier it did not take, so VQText falls back to the
    // built-in text.
    VQSetTextOverride([texts](int id) -> std::optional<std::string> {
        const auto it = texts->find(id);
        if (it == texts->end())
            return std::nullopt;
        return it->second;
    });
    return count;
}

} // namespace vq
