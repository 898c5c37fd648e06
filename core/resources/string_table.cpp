/*
 * Builds the built-in table from the string list files through the VQ_STRING macro, sorts a copy
 * of it by identifier on first use and answers every lookup by binary search over that copy.
 * VQText asks the installed override first and falls back to the built-in text. VQSetTextOverride
 * replaces the override under the same mutex that VQText holds. VQFormatText measures the
 * formatted length first, then formats into a buffer of exactly that size.
 */
#include "core/resources/string_table.h"

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <vector>

namespace {

struct Entry {
    int id;
    const char* text;
    const char* name;
};

// Kept in the order of the list files, not sorted. The name field is the identifier's spelling,
// made by the macro's #name.
constexpr Entry kEntries[] = {
#define VQ_STRING(name, id, text) {id, text, #name},
#include "core/resources/strings_cli.inc"
#include "core/resources/strings_common.inc"
#include "core/resources/strings_content.inc"
#include "core/resources/strings_contents.inc"
#include "core/resources/strings_engine.inc"
#include "core/resources/strings_export.inc"
#include "core/resources/strings_import.inc"
#include "core/resources/strings_lang.inc"
#include "core/resources/strings_look.inc"
#include "core/resources/strings_net.inc"
#include "core/resources/strings_project.inc"
#include "core/resources/strings_projects.inc"
#include "core/resources/strings_settings.inc"
#include "core/resources/strings_shell.inc"
#undef VQ_STRING
};

const std::vector<Entry>& SortedEntries() {
    // A function-local static is initialized once, even if several threads call this at the same
    // time. Later calls share the sorted copy.
    static const std::vector<Entry> sorted = [] {
        std::vector<Entry> v(std::begin(kEntries), std::end(kEntries));
        std::sort(v.begin(), v.end(), [](const Entry& a, const Entry& b) { return a.id < b.id; });
        return v;
    }();
    return sorted;
}

std::mutex& OverrideMutex() {
    static std::mutex m;
    return m;
}

CVQTextOverride& Override() {
    static CVQTextOverride lookup;
    return lookup;
}

const Entry* FindEntry(int id) {
    const std::vector<Entry>& entries = SortedEntries();
    const auto it = std::lower_bound(entries.begin(), entries.end(), id,
                                     [](const Entry& e, int wanted) { return e.id < wanted; });
    // lower_bound gives the first entry whose identifier is not below the wanted one. A mismatch
    // or the end of the table means there is no such entry.
    return it != entries.end() && it->id == id ? &*it : nullptr;
}

} // namespace

const char* VQBuiltinText(int id) {
    const Entry* entry = FindEntry(id);
    return entry ? entry->text : "";
}

const char* VQStringName(int id) {
    const Entry* entry = FindEntry(id);
    return entry ? entry->name : "";
}

std::vector<int> VQStringIds() {
    std::vector<int> ids;
    for (const Entry& entry : SortedEntries())
        ids.push_back(entry.id);
    return ids;
}

std::string VQText(int id) {
    {
        // The override runs while the mutex is held, so it must not call VQText or
        // VQSetTextOverride itself.
        std::lock_guard lock(OverrideMutex());
        if (Override())
            if (std::optional<std::string> text = Override()(id))
                return *text;
    }
    // An unknown identifier gives an empty string.
    return VQBuiltinText(id);
}

void VQSetTextOverride(CVQTextOverride lookup) {
    std::lock_guard lock(OverrideMutex());
    Override() = std::move(lookup);
}

std::string VQFormatText(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    // The measuring call uses up its va_list, so it gets a copy and the writing call uses the
    // original.
    va_copy(copy, args);
    const int size = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string out;
    // A size of zero, or a negative size on an encoding error, leaves the result empty. The extra
    // byte holds the NUL that vsnprintf writes. For example, "%d" with 42 measures 2, writes into
    // 3 bytes and is trimmed back to 2.
    if (size > 0) {
        out.resize(static_cast<std::size_t>(size) + 1);
        std::vsnprintf(out.data(), out.size(), format, args);
        out.resize(static_cast<std::size_t>(size));
    }
    va_end(args);
    return out;
}
