// The page rewrite of the reduce factor.
#include "core/export/page_shrinker.h"

#include <cctype>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Only ASCII digits count, so "50%", "*", "-3" and " 12" are not numbers.
bool IsDigits(std::string_view text) {
    if (text.empty())
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// A number divided, as text; a value too long to be a number stays.
std::string Divided(std::string_view value, int factor) {
    // Nine digits at most (999999999) always fits stol without overflow. For example, "640" with
    // factor 2 gives "320", and "1" with factor 3 gives "0" because the division truncates.
    if (!IsDigits(value) || value.size() > 9)
        return std::string(value);
    return std::to_string(std::stol(std::string(value)) / factor);
}

std::string Upper(std::string_view text) {
    // The copy keeps the original's length, so a position found in it indexes the original chunk.
    std::string upper(text);
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper;
}

// Where the value of the name ending at nameEnd starts and ends in text; false when no "="
// follows the name or the value runs to the end of text.
struct Value {
    std::size_t start = 0;
    std::size_t end = 0;
};

bool FindValue(std::string_view text, std::size_t nameEnd, Value& value) {
    std::size_t i = nameEnd;
    // Only spaces, CR and LF are skipped around "=", so a tab before it means no value is found.
    while (i < text.size() && (text[i] == ' ' || text[i] == '\r' || text[i] == '\n'))
        ++i;
    if (i >= text.size() || text[i] != '=')
        return false;
    ++i;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\r' || text[i] == '\n'))
        ++i;
    std::string_view close;
    // A value may be quoted with ", ' or the entity &quot;, and it then ends at the same mark.
    // start and end exclude the marks, so an edit leaves them in place.
    if (text.substr(i, 6) == "&quot;")
        close = "&quot;";
    else if (i < text.size() && (text[i] == '"' || text[i] == '\''))
        close = text.substr(i, 1);
    if (!close.empty()) {
        value.start = i + close.size();
        value.end = text.find(close, value.start);
    } else {
        value.start = i;
        // An unquoted value ends at the first space, line break, quote or ">". With none left in
        // the chunk, end is npos.
        value.end = text.find_first_of(" \r\n\"'>", i);
    }
    // A value cut by the chunk's end is left as it is.
    return value.end != std::string_view::npos;
}

// Every value of the named attribute (upper is the chunk in capitals) rewritten by edit.
std::string RewriteAll(const std::string& chunk, std::string_view name,
                       const std::function<std::string(std::string_view)>& edit) {
    // Matching runs on the uppercase copy, so it ignores case and also hits the name in plain
    // text, as long as "=" follows it.
    const std::string upper = Upper(chunk);
    std::string out;
    std::size_t copied = 0;
    for (std::size_t at = upper.find(name); at != std::string::npos;
         at = upper.find(name, at + name.size())) {
        Value value;
        // A match lying inside a value already rewritten is skipped, as is a name with no complete
        // value.
        if (at < copied || !FindValue(chunk, at + name.size(), value))
            continue;
        // Text before the value is copied unchanged, then the edited value is added, and copied
        // moves past the value's end.
        out.append(chunk, copied, value.start - copied);
        out += edit(std::string_view(chunk).substr(value.start, value.end - value.start));
        copied = value.end;
    }
    out.append(chunk, copied);
    return out;
}

std::string DividedList(std::string_view list, int factor) {
    std::string out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = list.find(',', start);
        // When no comma is left, comma - start exceeds the rest, so substr takes the tail. For
        // example, "100,*,50%" with factor 2 gives "50,*,50%".
        out += Divided(list.substr(start, comma - start), factor);
        if (comma == std::string_view::npos)
            return out;
        out += ',';
        start = comma + 1;
    }
}

// The first name after each FRAMESET, rewritten as a list.
std::string RewriteFrameset(const std::string& chunk, std::string_view name, int factor) {
    std::string out = chunk;
    std::size_t from = 0;
    for (;;) {
        // The uppercase copy is rebuilt on each pass because replace can shorten out and shift
        // every later position.
        const std::string upper = Upper(out);
        const std::size_t frameset = upper.find("FRAMESET", from);
        if (frameset == std::string::npos)
            return out;
        // Searching on from past this FRAMESET ensures each one is handled once and that the loop
        // ends.
        from = frameset + 8;
        for (std::size_t at = upper.find(name, from); at != std::string::npos;
             at = upper.find(name, at + name.size())) {
            Value value;
            if (!FindValue(out, at + name.size(), value))
                continue;
            const std::string list = DividedList(
                std::string_view(out).substr(value.start, value.end - value.start), factor);
            out.replace(value.start, value.end - value.start, list);
            // Only the first complete value after each FRAMESET is rewritten.
            break;
        }
    }
}

} // namespace

std::string CVQPageShrinker::ShrinkChunk(std::string_view chunk, int factor) {
    // A factor of 1 or less changes nothing, and a factor of 0 never reaches a division.
    if (factor <= 1)
        return std::string(chunk);
    const auto divide = [factor](std::string_view value) { return Divided(value, factor); };
    std::string out = RewriteAll(std::string(chunk), "WIDTH", divide);
    out = RewriteAll(out, "HEIGHT", divide);
    // Each pass works on the previous pass's output, in the order WIDTH, HEIGHT, COLS, ROWS.
    out = RewriteFrameset(out, "COLS", factor);
    return RewriteFrameset(out, "ROWS", factor);
}

std::string CVQPageShrinker::Shrink(std::string_view page, int factor,
                                    const std::function<void()>& pause) {
    std::string out;
    out.reserve(page.size());
    // A page of 50000 bytes is cut at 0, 20480 and 40960, so the last chunk holds 9040 bytes. An
    // attribute cut at a boundary stays unchanged.
    for (std::size_t at = 0, chunk = 0; at < page.size(); at += kChunkBytes, ++chunk) {
        out += ShrinkChunk(page.substr(at, kChunkBytes), factor);
        if (pause && chunk % kChunksBetweenPauses == 0)
            pause();
    }
    return out;
}

bool CVQPageShrinker::ShrinkFile(const std::string& source, const std::string& target, int factor,
                                 const std::function<void()>& pause) {
    const auto close = [](std::FILE* f) {
        if (f)
            std::fclose(f);
    };
    // The input closes through unique_ptr on every return. The output is closed by hand at the
    // end.
    std::unique_ptr<std::FILE, decltype(close)> in(std::fopen(source.c_str(), "rb"), close);
    if (!in)
        return false;
    std::FILE* out = std::fopen(target.c_str(), "wb");
    if (!out)
        return false;
    std::vector<char> buffer(kChunkBytes);
    bool ok = true;
    // The loop stops at the end of the input, at a read error, or after the first short write.
    for (int chunk = 0; ok; ++chunk) {
        const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), in.get());
        if (got == 0)
            break;
        const std::string shrunk = ShrinkChunk(std::string_view(buffer.data(), got), factor);
        ok = std::fwrite(shrunk.data(), 1, shrunk.size(), out) == shrunk.size();
        if (pause && chunk % kChunksBetweenPauses == 0)
            pause();
    }
    ok = !std::ferror(in.get()) && ok;
    // A read error also gives false. The result of fclose is checked because buffered data is
    // written on close and that write can fail.
    return std::fclose(out) == 0 && ok;
}
