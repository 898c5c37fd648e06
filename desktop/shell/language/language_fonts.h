// The fonts a language asks for: its dialog adjustment on dialogs and the Download Info tab, its
// message-font adjustment on the browser's toolbar and address bar. Widgets of those classes take
// the adjusted font when they are made, and at once when the language changes.
#pragma once

#include "core/resources/language_file.h"

#include <QFont>

namespace vq {

// font changed as adjust says: the face, height, weight, pitch and family where it names them.
QFont AdjustedFont(QFont font, const CVQLng::CVQFontAdjust& adjust);

// Puts the language's adjustments on the classes they apply to; none puts the program's fonts
// back.
void ApplyLanguageFonts(const CVQLng* language);

} // namespace vq
