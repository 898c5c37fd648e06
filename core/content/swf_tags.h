// The tags of a movie whose strings can be replaced with the movie kept consistent, and the
// replacement in each: the byte code of frames, buttons, placed clips and sprites, ActionScript 3
// constants, the initial text of text fields and the address of imported assets. Strings
// elsewhere (pictures, sounds, fonts) are never touched.
#pragma once

#include "core/content/swf_actions.h"

#include <cstddef>
#include <string>
#include <string_view>

class CVQSwfTags {
public:
    // Bytes of a tag header: the short form, and the long one with its 32-bit length.
    static constexpr std::size_t kShortHeader = 2;
    static constexpr std::size_t kLongHeader = 6;
    // The length the short form can hold.
    static constexpr std::size_t kShortLimit = 63;

    static bool IsRewritable(int code);

    // The body of a tag with its strings replaced. True with the new body in out when a string
    // changed; false, out untouched, when none did or the body does not read as its tag.
    // version is the movie's (clip events grew with version 6).
    static bool Rewrite(int code, std::string_view body, int version,
                        const CVQSwfActions::Replacer& replace, std::string& out);

    // A tag header: the short form when the length fits and longForm is not asked for.
    static std::string Header(int code, std::size_t length, bool longForm);

private:
    static bool Rewrite(int code, std::string_view body, int version,
                        const CVQSwfActions::Replacer& replace, std::string& out, int depth);
};
