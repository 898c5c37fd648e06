// Changing the strings of a movie's action records (the byte code of its scripts) without
// breaking the code: a record whose strings change gets its new length, and every branch and
// block size that spans it (jumps, conditions, functions, with and try blocks) is moved by the
// same number of bytes.
#pragma once

#include <functional>
#include <string>
#include <string_view>

class CVQSwfActions {
public:
    // The new text of a string of the movie (the same text when it stays).
    using Replacer = std::function<std::string(std::string_view text)>;

    // Rewrites the strings of the pushed values, the address and target of a page-loading
    // call and the constant pool in block, a list of action records ending with the end
    // action (or with the block). True with the new block in out when a string changed and
    // the code could be kept consistent; false, out untouched, otherwise (a damaged record, a
    // branch into the middle of a record, a length that no longer fits its field).
    static bool Rewrite(std::string_view block, const Replacer& replace, std::string& out);
};
