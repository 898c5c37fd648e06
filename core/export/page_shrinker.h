// Shrinking a page for a small screen: the numeric widths and heights of its tags, and the
// column and row sizes of its framesets, divided by the reduce factor.
#pragma once

#include <functional>
#include <string>
#include <string_view>

class CVQPageShrinker {
public:
    static constexpr std::size_t kChunkBytes = 20480;
    static constexpr int kChunksBetweenPauses = 50;

    // One chunk rewritten by itself: every WIDTH and HEIGHT value (also at the end of a longer
    // name such as BORDERWIDTH) made of digits only is divided by factor; percentages and "*"
    // stay. After each FRAMESET the first COLS and ROWS that follow in the chunk have their
    // numeric entries divided the same way.
    static std::string ShrinkChunk(std::string_view chunk, int factor);

    // The whole page rewritten chunk by chunk in memory, as ShrinkFile writes it.
    static std::string Shrink(std::string_view page, int factor,
                              const std::function<void()>& pause = {});

    // Rewrites source into target chunk by chunk, so an attribute split between two chunks
    // stays unchanged. pause runs after the first chunk and after every 50th after it. False
    // when either file cannot be opened or written.
    static bool ShrinkFile(const std::string& source, const std::string& target, int factor,
                           const std::function<void()>& pause = {});
};
