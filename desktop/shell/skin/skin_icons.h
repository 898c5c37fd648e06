// The pictures a skin gives a toolbar's buttons: image strips ("MainToolbar.bmp" with its
// "...Disabled" and "...Hot" companions) cut into one picture a button, in the order of the
// toolbar's buttons, the skin's transparent colour made see-through. The actions' own icons are
// kept and given back when the skin goes.
#pragma once

#include "desktop/model/skin_record.h"

#include <QIcon>
#include <QImage>
#include <QList>
#include <QPointer>
#include <vector>

class QAction;

// A strip of a skin file: its three pictures and how to cut them.
struct CVQSkinStrip {
    QImage normal, disabled, hot;
    int buttonWidth = 0;  // 0: as wide as the strip is high
    int buttonHeight = 0; // 0: the strip's height
    int numButtons = 0;   // 0: as many as the strip holds
    VQColorRef transpColor = kClrNone;
};

class CVQSkinIcons {
public:
    // Gives the actions the strip's pictures in their order, as far as the strip reaches;
    // separators and fields take no place in it.
    void Apply(const QList<QAction*>& actions, const CVQSkinStrip& strip);
    // Every action changed by Apply gets its own icon back.
    void Restore();

    // The strip cut into the buttons' pictures: at most numButtons, none beyond the picture.
    static std::vector<QImage> Cut(const QImage& strip, int buttonWidth, int buttonHeight,
                                   int numButtons, VQColorRef transpColor);

private:
    std::vector<std::pair<QPointer<QAction>, QIcon>> m_originals;
};
