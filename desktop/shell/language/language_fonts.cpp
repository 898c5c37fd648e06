#include "desktop/shell/language/language_fonts.h"

#include <QApplication>
#include <QWidget>
#include <algorithm>
#include <cstddef>
#include <iterator>

namespace {

// The family half of a pitch-and-family byte (its high nibble).
void SetFamilyHint(QFont& font, std::uint8_t family) {
    // 0x10 roman, 0x20 swiss, 0x30 modern, 0x40 script, 0x50 decorative; 0 leaves the font's.
    static constexpr QFont::StyleHint kHints[] = {QFont::Serif, QFont::SansSerif, QFont::Monospace,
                                                  QFont::Cursive, QFont::Decorative};
    const std::size_t index = family >> 4;
    if (index >= 1 && index <= std::size(kHints))
        font.setStyleHint(kHints[index - 1]);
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
