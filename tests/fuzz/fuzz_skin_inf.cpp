// A skin file's "Skin.inf" from anywhere: reading it never fails hard, and every colour it leaves
// is either a colour or one of the two special values.
#include "desktop/model/skin_record.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CVQSkinRecord record = CVQSkinRecord::Defaults(CVQSkinSystemColors());
    record.ReadInf(std::string_view(reinterpret_cast<const char*>(data), size));
    for (VQColorRef color : {record.toolbar.bkgrndColor, record.leftTree.textColor,
                             record.dialogs.bkgrndColor, record.popupMenu.hiliteColor})
        if (!VQIsPlainColor(color) && color != kClrNone && color != kClrDefault)
            std::abort();
    if (record.toolbar.buttonWidth < 0 ||
        record.toolbar.buttonWidth > CVQSkinRecord::kMaxButtonSize ||
        !(record.version >= 0 && record.version <= 1000))
        std::abort();
    return 0;
}
