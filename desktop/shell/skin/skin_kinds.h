// The looks the options name: "SkinType" and, for the 2007 themes, "SkinStyle". Kept apart from
// the skin manager so that the theme commands and the ribbon name a theme without its workings.
#pragma once

struct CVQSkinKinds {
    // "SkinType"
    enum VQSkinType : int {
        kSkinFile = 0,
        kWindows = 1,
        kVs2005 = 2,
        kOfficeXp = 3,
        kOffice2003 = 4,
        kOffice2007 = 5,
    };
    // "SkinStyle" of kOffice2007
    enum VQOfficeStyle : int { kBlue = 0, kBlack = 1, kAqua = 2, kSilver = 3 };
};
