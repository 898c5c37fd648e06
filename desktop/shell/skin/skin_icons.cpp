// A skin's toolbar pictures.
#include "desktop/shell/skin/skin_icons.h"

#include <QAction>
#include <QPixmap>
#include <QWidgetAction>
#include <algorithm>

// For a null strip the result is empty. Example: a 160 x 16 strip with all sizes 0 gives height 16
// and width 16, so 10 fit and 10 pictures come back. With numButtons 12 it is still 10; with
// numButtons 4 it is 4.
std::vector<QImage> CVQSkinIcons::Cut(const QImage& strip, int buttonWidth, int buttonHeight,
                                      int numButtons, VQColorRef transpColor) {
    std::vector<QImage> pictures;
    if (strip.isNull())
        return pictures;
    const int height = buttonHeight > 0 ? std::min(buttonHeight, strip.height()) : strip.height();
    const int width = buttonWidth > 0 ? buttonWidth : height;
    const int fits = strip.width() / std::max(width, 1);
    const int count = numButtons > 0 ? std::min(numButtons, fits) : fits;
    QImage argb = strip.convertToFormat(QImage::Format_ARGB32);
    // Only a plain colour is keyed out; CLR_NONE and CLR_DEFAULT leave every pixel as it is.
    if (VQIsPlainColor(transpColor)) {
        const QRgb clear = qRgb(VQRed(transpColor), VQGreen(transpColor), VQBlue(transpColor));
        for (int y = 0; y < argb.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(argb.scanLine(y));
            // The alpha is forced opaque before the compare because qRgb yields an opaque value. A
            // match becomes 0, which is fully transparent.
            std::replace_if(
                line, line + argb.width(), [clear](QRgb p) { return (p | 0xFF000000) == clear; },
                QRgb(0));
        }
    }
    for (int i = 0; i < count; ++i)
        pictures.push_back(argb.copy(i * width, 0, width, height));
    return pictures;
}

void CVQSkinIcons::Apply(const QList<QAction*>& actions, const CVQSkinStrip& strip) {
    if (strip.normal.isNull())
        return;
    const auto cut = [&strip](const QImage& picture) {
        return Cut(picture, strip.buttonWidth, strip.buttonHeight, strip.numButtons,
                   strip.transpColor);
    };
    const std::vector<QImage> normal = cut(strip.normal);
    const std::vector<QImage> disabled = cut(strip.disabled);
    const std::vector<QImage> hot = cut(strip.hot);
    std::size_t index = 0;
    for (QAction* action : actions) {
        // Once the strip runs out, the remaining actions keep their current icons.
        if (index >= normal.size())
            break;
        if (action->isSeparator() || qobject_cast<QWidgetAction*>(action))
            continue; // a separator or a field holds no place in the strip
        // The disabled and hot strips may be shorter than the normal one, or empty; buttons past
        // their end get only the normal picture.
        QIcon icon(QPixmap::fromImage(normal[index]));
        if (index < disabled.size())
            icon.addPixmap(QPixmap::fromImage(disabled[index]), QIcon::Disabled);
        if (index < hot.size())
            icon.addPixmap(QPixmap::fromImage(hot[index]), QIcon::Active);
        // The icon is recorded before it is replaced. Each call only appends, so a second Apply
        // without Restore would record skin icons as originals.
        m_originals.emplace_back(action, action->icon());
        action->setIcon(icon);
        ++index;
    }
}

void CVQSkinIcons::Restore() {
    // Given back from the last change to the first, so that an action changed twice ends with
    // its own icon.
    for (auto it = m_originals.rbegin(); it != m_originals.rend(); ++it)
        if (it->first)
            it->first->setIcon(it->second);
    m_originals.clear();
}
