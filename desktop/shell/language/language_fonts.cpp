#include "desktop/shell/language/language_fonts.h"

#include <QApplication>
#include <QWidget>
#include <algorithm>

namespace {

// The family half of a pitch-and-family byte (its high nibble).
void SetFamilyHint(QFont& font, std::uint8_t family) {
    switch (family) {
    case 0x10:
        font.setStyleHint(QFont::Serif);
        break;
    case 0x20:
        font.setStyleHint(QFont::SansSerif);
        break;
    case 0x30:
        font.setStyleHint(QFont::Monospace);
        break;
    case 0x40:
        font.setStyleHint(QFont::Cursive);
        break;
    case 0x50:
        font.setStyleHint(QFont::Decorative);
        break;
    default:
        break;
    }
}

// A widget that took its font from its parent keeps what it took when the parent's font changes
// back: each is made to take it afresh, parents before their children.
void TakeFontsAfresh(QWidget* widget) {
    if (!widget->testAttribute(Qt::WA_SetFont))
        widget->setFont(QFont());
    for (QObject* child : widget->children())
        if (auto* w = qobject_cast<QWidget*>(child); w && !w->isWindow())
            TakeFontsAfresh(w);
}

} // namespace

namespace vq {

QFont AdjustedFont(QFont font, const CVQLng::CVQFontAdjust& adjust) {
    if (adjust.Unchanged())
        return font;
    if (!adjust.faceName.empty())
        font.setFamily(QString::fromLatin1(adjust.faceName));
    // The character set needs no choice of face here: the system's fonts hold every script.
    // Heights and weights come from files of anywhere: kept within what a window can show.
    if (adjust.height != 0)
        font.setPixelSize(static_cast<int>(std::clamp<long long>(
            adjust.height < 0 ? -static_cast<long long>(adjust.height) : adjust.height, 6, 72)));
    if (adjust.weight != 0)
        font.setWeight(static_cast<QFont::Weight>(std::clamp(adjust.weight, 100, 900)));
    const std::uint8_t pitch = adjust.pitchAndFamily & 0x03;
    if (pitch == 1 || pitch == 2)
        font.setFixedPitch(pitch == 1);
    SetFamilyHint(font, adjust.pitchAndFamily & 0xF0);
    return font;
}

void ApplyLanguageFonts(const CVQLng* language) {
    const CVQLng::CVQFontAdjust neutral;
    const CVQLng::CVQFontAdjust& dialogs = language ? language->Header().fontB : neutral;
    const CVQLng::CVQFontAdjust& message = language ? language->Header().fontA : neutral;
    const QFont base = QApplication::font();
    QApplication::setFont(AdjustedFont(base, dialogs), "QDialog");
    QApplication::setFont(AdjustedFont(base, dialogs), "CVQDownldInfo");
    QApplication::setFont(AdjustedFont(base, message), "CVQBrowserView");
    for (QWidget* window : QApplication::topLevelWidgets())
        TakeFontsAfresh(window);
}

} // namespace vq
