// The segmented display.
#include "desktop/shell/download_info/led_display.h"

#include <QPainter>
#include <array>

namespace {

// Segments a-g of each digit, bit 0 = a (top), clockwise, g the middle.
constexpr std::array<unsigned, 10> kDigits = {0x3F, 0x06, 0x5B, 0x4F, 0x66,
                                              0x6D, 0x7D, 0x07, 0x7F, 0x6F};
// The advance of a full cell, used for digits, spaces and dashes. sizeHint and paintEvent use the
// same widths, so the hint matches what is drawn.
constexpr int kDigitWidth = 12;
// The advance used for ':' and '.', and the gap left for any other character.
constexpr int kNarrowWidth = 5;
constexpr int kHeight = 22;
// The display's own look: green on black.
constexpr QColor kLit(0x5c, 0xf0, 0x6a);
constexpr QColor kBackground(0x10, 0x18, 0x10);

// Draws seven rectangles for one cell at x. Segment s is lit when bit s of mask is set, and is
// otherwise drawn in the unlit colour, so the outline of every digit stays visible.
void DrawDigit(QPainter& g, double x, unsigned mask, const QColor& on, const QColor& off) {
    // The digit is 9 wide inside its 12-wide cell, 20 high, with strokes 2.2 thick, leaving a
    // 3-pixel gap between digits.
    const double w = 9, h = 20, t = 2.2, top = 1;
    const QRectF segments[7] = {
        {x + t, top, w - 2 * t, t},                           // a
        {x + w - t, top + t, t, h / 2 - 1.5 * t},             // b
        {x + w - t, top + h / 2 + t / 2, t, h / 2 - 1.5 * t}, // c
        {x + t, top + h - t, w - 2 * t, t},                   // d
        {x, top + h / 2 + t / 2, t, h / 2 - 1.5 * t},         // e
        {x, top + t, t, h / 2 - 1.5 * t},                     // f
        {x + t, top + h / 2 - t / 2, w - 2 * t, t},           // g
    };
    for (int s = 0; s < 7; ++s)
        g.fillRect(segments[s], (mask >> s) & 1 ? on : off);
}

} // namespace

CVQLedDisplay::CVQLedDisplay(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Two invalid colours make SetColors fall back to the display's own lit and background
    // colours.
    SetColors({}, {});
}

void CVQLedDisplay::SetText(const QString& text) {
    if (text == m_text)
        return; // redrawn only when the text changes
    m_text = text;
    // The width depends on the characters, so the layout is asked to query sizeHint again.
    updateGeometry();
    update();
}

void CVQLedDisplay::SetColors(const QColor& lit, const QColor& background) {
    m_lit = lit.isValid() ? lit : kLit;
    m_background = background.isValid() ? background : kBackground;
    // The unlit colour is a weighted average, one part lit to five parts background. A channel at
    // 240 lit over 0 background gives (240 + 0) / 6 = 40.
    const auto trace = [](int on, int off) { return (on + 5 * off) / 6; };
    m_unlit =
        QColor(trace(m_lit.red(), m_background.red()), trace(m_lit.green(), m_background.green()),
               trace(m_lit.blue(), m_background.blue()));
    update();
}

QSize CVQLedDisplay::sizeHint() const {
    // There is 3 pixels of margin on each side, and the width never drops below seven full cells.
    // For "12:34", 6 + 4·12 + 5 = 59, so the hint is raised to 6 + 84 = 90.
    int width = 6;
    for (QChar c : m_text)
        width += c.isDigit() || c == QLatin1Char(' ') || c == QLatin1Char('-') ? kDigitWidth
                                                                               : kNarrowWidth;
    return {std::max(width, 6 + 7 * kDigitWidth), kHeight + 6};
}

void CVQLedDisplay::paintEvent(QPaintEvent*) {
    QPainter g(this);
    g.fillRect(rect(), m_background);
    const QColor& on = m_lit;
    const QColor& off = m_unlit;
    double x = 3;
    // The shift of 2 places the segments, which start 1 pixel down and are 20 high, inside the
    // 28-pixel-high widget.
    g.translate(0, 2);
    for (QChar c : m_text) {
        if (c.isDigit()) {
            DrawDigit(g, x, kDigits[static_cast<std::size_t>(c.digitValue())], on, off);
            x += kDigitWidth;
        } else if (c == QLatin1Char('-') || c == QLatin1Char(' ')) {
            // A space draws every segment unlit (mask 0) but still takes a full cell.
            DrawDigit(g, x, c == QLatin1Char('-') ? 0x40 : 0, on, off);
            x += kDigitWidth;
        } else if (c == QLatin1Char(':')) {
            g.fillRect(QRectF(x + 1, 6, 2.2, 2.2), on);
            g.fillRect(QRectF(x + 1, 14, 2.2, 2.2), on);
            x += kNarrowWidth;
        } else if (c == QLatin1Char('.')) {
            g.fillRect(QRectF(x + 1, 18, 2.2, 2.2), on);
            x += kNarrowWidth;
        } else {
            // Any other character draws nothing and leaves a narrow gap.
            x += kNarrowWidth;
        }
    }
}
