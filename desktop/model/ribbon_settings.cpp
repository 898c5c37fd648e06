// The ribbon's edits of the open project's settings.
#include "desktop/model/ribbon_settings.h"

#include "core/project/doc.h"
#include "core/project/setting_ranges.h"

#include <string>

namespace {

// Pairs a field's settings key, used to look up its range, with the member of CVQPrjSettings it
// reads and writes.
struct CVQFieldInfo {
    const char* key;
    int CVQPrjSettings::*member;
};

CVQFieldInfo Info(VQRibbonField field) {
    switch (field) {
    case VQRibbonField::kThreads:
        return {"VQ_THREADS", &CVQPrjSettings::threads};
    case VQRibbonField::kSiteLevels:
        return {"VQ_MAX_L", &CVQPrjSettings::maxL};
    case VQRibbonField::kOffsiteLevels:
        return {"VQ_MAX_OL", &CVQPrjSettings::maxOl};
    case VQRibbonField::kTimeout:
        return {"VQ_TIMEOUT", &CVQPrjSettings::timeout};
    case VQRibbonField::kRetries:
        return {"VQ_RETRIES", &CVQPrjSettings::retries};
    case VQRibbonField::kPause:
        return {"VQ_DOWNLDPAUSE", &CVQPrjSettings::downldPause};
    }
    // Reached only for a value outside the enumerators, which falls back to the threads field.
    return {"VQ_THREADS", &CVQPrjSettings::threads};
}

// Any switch other than kSiteLevels maps to the offsite limit.
int CVQPrjSettings::*SwitchMember(VQRibbonSwitch which) {
    return which == VQRibbonSwitch::kSiteLevels ? &CVQPrjSettings::limL : &CVQPrjSettings::limOl;
}

} // namespace

namespace vq {

int RibbonValue(const CVQPrjSettings& settings, VQRibbonField field) {
    return settings.*Info(field).member;
}

bool RibbonSwitch(const CVQPrjSettings& settings, VQRibbonSwitch which) {
    return settings.*SwitchMember(which) != 0;
}

bool SetRibbonValue(CVQDoc& doc, VQRibbonField field, int value) {
    const CVQFieldInfo info = Info(field);
    const CVQSettingRange* range = SettingRange(info.key);
    // The value is checked as its decimal text against the range of the field's key; a key with no
    // range refuses every value.
    if (!range || !IsInRange(*range, std::to_string(value)))
        return false;
    // The site links' limit follows a project that has its file.
    if (field == VQRibbonField::kSiteLevels && doc.PathName().empty())
        return false;
    // An equal value changes nothing and leaves the project unmodified.
    if (doc.Settings().get()->*info.member == value)
        return false;
    doc.EditSettings([&](CVQPrjSettings& settings) { settings.*info.member = value; });
    doc.SetModified();
    return true;
}

bool SetRibbonSwitch(CVQDoc& doc, VQRibbonSwitch which, bool on) {
    int CVQPrjSettings::*member = SwitchMember(which);
    // Compared as booleans, so any non-zero stored value counts as on; a change stores exactly 1
    // or 0.
    if ((doc.Settings().get()->*member != 0) == on)
        return false;
    doc.EditSettings([&](CVQPrjSettings& settings) { settings.*member = on ? 1 : 0; });
    doc.SetModified();
    return true;
}

} // namespace vq
