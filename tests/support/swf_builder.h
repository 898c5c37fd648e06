// Small Flash movies made by the tests themselves: action records (constant pools, pushed
// strings, page-loading calls, branches, functions), the tags that hold them, written plain or
// compressed; and a reader that takes a movie apart again to check what a rewrite left.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vq::test {

// --- Action records ----------------------------------------------------------------------
std::string ActionConstantPool(const std::vector<std::string>& strings);
std::string ActionPushStrings(const std::vector<std::string>& strings);
// A push of a string, a number and a constant-pool index, one value of each kind.
std::string ActionPushMixed(const std::string& text, std::uint32_t number, std::uint8_t constant);
std::string ActionGetUrl(const std::string& url, const std::string& target);
std::string ActionJump(std::int16_t offset);
std::string ActionIf(std::int16_t offset);
// A function whose body is the given records.
std::string ActionDefineFunction(const std::string& name, const std::string& body);
// A record without body (code below 0x80), such as 0x1C (get variable) or 0x07 (stop).
std::string ActionShort(std::uint8_t code);
std::string ActionEnd();

// --- Tags ----------------------------------------------------------------------------------
std::string TagHeader(int code, std::size_t length, bool longForm = false);
std::string Tag(int code, std::string_view body, bool longForm = false);
std::string DoAction(const std::string& actions); // the records, then the end action
// A button of the second kind with one character record and one condition per action list.
std::string DefineButton2(const std::vector<std::string>& conditionActions);
// A sprite holding the tags.
std::string DefineSprite(const std::string& tags);
// A text field whose initial HTML text is text.
std::string DefineEditText(const std::string& text);
// ActionScript 3 byte code holding the string constants.
std::string DoAbc(const std::vector<std::string>& strings);
// A tag of pixels or sound: its bytes must never change.
std::string DefineBinaryData(std::string_view bytes);

// A movie of the tags, then a show-frame and an end tag. version 8 unless given.
std::string Movie(const std::string& tags, bool compressed, int version = 8);

// --- Reading a movie back -------------------------------------------------------------------
struct SwfTag {
    int code = 0;
    std::string body;
    bool longForm = false;
};

struct SwfMovie {
    bool ok = false; // every tag length fit, to the end of the file
    bool compressed = false;
    std::uint32_t claimedLength = 0; // the header's
    std::uint32_t actualLength = 0;  // of the uncompressed movie
    std::vector<SwfTag> tags;
};

SwfMovie ReadMovie(std::string_view bytes);
// The tags inside a sprite's body.
std::vector<SwfTag> SpriteTags(std::string_view body, bool& ok);

struct SwfAction {
    std::uint8_t code = 0;
    std::string body;
    std::size_t offset = 0;
};
// The records of an action block up to its end action; ok false when a length does not fit.
std::vector<SwfAction> ReadActions(std::string_view block, bool& ok);
// The zero-terminated strings of a record body, in order.
std::vector<std::string> StringsOf(std::string_view body);

} // namespace vq::test
