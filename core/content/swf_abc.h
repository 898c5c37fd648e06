// The string constants of a movie's ActionScript 3 byte code (an ABC file), rewritten with
// their new lengths. Code refers to them by number, so nothing else moves.
#pragma once

#include "core/content/swf_actions.h"

#include <string>
#include <string_view>

class CVQSwfAbc {
public:
    // True with the new ABC data in out when a string changed; false, out untouched, when
    // none did or the constant pool does not read.
    static bool Rewrite(std::string_view abc, const CVQSwfActions::Replacer& replace,
                        std::string& out);
};
