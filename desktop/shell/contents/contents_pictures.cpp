// Painting the contents tree's pictures.
#include "desktop/shell/contents/contents_pictures.h"

#include "core/project/doc_node.h"
#include "core/project/file_types.h"

#include <QPainter>
#include <QPainterPath>
#include <array>
#include <vector>

namespace {

enum class VQShape { kRoot, kPage, kImage, kAudio, kVideo, kJava, kArchive, kOther };
// The order of VQState matters: its values index CVQGroupRow::pictures, both in Pictures and in
// IndexFor.
enum class VQState { kSelected, kDownloaded, kFailed, kFiltered, kOther };

struct CVQPicture {
    VQShape shape;
    VQState state;
    int shade; // downloaded pages: 0-3 by depth; selected root or page: +4
};

// One row per group: the picture of each state, in the order of VQState.
struct CVQGroupRow {
    int group;
    VQShape shape;
    // Picture indexes for the five states, indexed by the VQState value.
    std::array<int, 5> pictures;
};

// The last row, group 0, is the fallback row. The HTML and document rows differ only in their
// downloaded picture.
constexpr CVQGroupRow kRows[] = {
    {vq::kGroupHtml, VQShape::kPage, {12, 2, 11, 38, 10}},
    {vq::kGroupDocument, VQShape::kPage, {12, 4, 11, 38, 10}},
    {vq::kGroupImage, VQShape::kImage, {21, 18, 20, 40, 19}},
    {vq::kGroupAudio, VQShape::kAudio, {25, 22, 24, 41, 23}},
    {vq::kGroupVideo, VQShape::kVideo, {29, 26, 28, 42, 27}},
    {vq::kGroupJava, VQShape::kJava, {33, 30, 32, 43, 31}},
    {vq::kGroupArchive, VQShape::kArchive, {37, 34, 36, 44, 35}},
    {0, VQShape::kOther, {17, 13, 16, 39, 15}},
};

VQState StateOf(int status, std::uint16_t selection) {
    // Selection is checked first, so a selected node shows as selected whatever its status.
    // Downloaded and to-check statuses share one state.
    if (selection == kSelSelected)
        return VQState::kSelected;
    if (status == kStatusDownloaded || status == kStatusToCheck)
        return VQState::kDownloaded;
    if (status == kStatusError)
        return VQState::kFailed;
    if (status == kStatusFiltered)
        return VQState::kFiltered;
    return VQState::kOther;
}

const CVQGroupRow& RowOf(int kind, int group) {
    // Page nodes of the image, document, archive and other groups take the last row.
    const bool pageRow = group == vq::kGroupAudio || group == vq::kGroupVideo ||
                         group == vq::kGroupJava || group == vq::kGroupHtml;
    // Page nodes outside the audio, video, Java and HTML groups take the last row. Unknown groups
    // take it too, by the final return.
    if (kind == kNodePage && !pageRow)
        return kRows[std::size(kRows) - 1];
    for (const CVQGroupRow& row : kRows)
        if (row.group == group)
            return row;
    return kRows[std::size(kRows) - 1];
}

// What each of the 45 pictures shows, from the table above.
std::array<CVQPicture, CVQContentsPictures::kCount> Pictures() {
    // Every entry starts as the default. Then come the two root pictures and the table's entries.
    // Last, pictures 2 to 9 are overwritten as downloaded pages: an even index gets shade 0-3 and
    // the next odd index the same shade plus 4. For example, shade 2 gives pictures 6 and 7.
    std::array<CVQPicture, CVQContentsPictures::kCount> pictures{};
    pictures.fill({VQShape::kOther, VQState::kOther, 0});
    pictures[0] = {VQShape::kRoot, VQState::kOther, 0};
    pictures[1] = {VQShape::kRoot, VQState::kSelected, 4};
    for (const CVQGroupRow& row : kRows)
        for (std::size_t s = 0; s < 5; ++s)
            pictures[static_cast<std::size_t>(row.pictures[s])] = {row.shape,
                                                                   static_cast<VQState>(s), 0};
    for (int shade = 0; shade < 4; ++shade) {
        pictures[static_cast<std::size_t>(2 + 2 * shade)] = {VQShape::kPage, VQState::kDownloaded,
                                                             shade};
        pictures[static_cast<std::size_t>(3 + 2 * shade)] = {VQShape::kPage, VQState::kDownloaded,
                                                             shade + 4};
    }
    pictures[14] = {VQShape::kOther, VQState::kDownloaded, 0}; // not used by the table
    return pictures;
}

QColor BodyColor(const CVQPicture& p) {
    static const QColor shades[4] = {QColor(0x4a, 0x90, 0xd9), QColor(0x3f, 0xa8, 0x6b),
                                     QColor(0xd9, 0x8c, 0x2b), QColor(0x8e, 0x6b, 0xc9)};
    switch (p.state) {
    case VQState::kDownloaded:
        if (p.shape == VQShape::kPage)
            return shades[p.shade % 4];
        return QColor(0x4a, 0x90, 0xd9);
    case VQState::kFiltered:
        return QColor(0xb8, 0xb8, 0xb8);
    case VQState::kFailed:
        return QColor(0xf2, 0xd4, 0xd0);
    case VQState::kSelected:
        return QColor(0xf5, 0xd3, 0x4b);
    case VQState::kOther:
        return QColor(0xf4, 0xf4, 0xf4);
    }
    return Qt::white;
}

// The group's mark drawn on the body, in a 16 x 16 grid.
void DrawMark(QPainter& g, VQShape shape, const QColor& ink) {
    // Coordinates are in the 16 x 16 grid; Pixmap's scale maps them to the real size.
    g.setPen(QPen(ink, 1.2));
    g.setBrush(Qt::NoBrush);
    switch (shape) {
    case VQShape::kPage:
        for (int y : {6, 8, 10, 12})
            g.drawLine(QPointF(5, y), QPointF(y == 12 ? 9 : 11, y));
        break;
    case VQShape::kImage: {
        g.setBrush(ink);
        g.drawPolygon(QPolygonF({QPointF(4, 12.5), QPointF(7, 8), QPointF(9, 10.5),
                                 QPointF(10.5, 9), QPointF(12, 12.5)}));
        g.drawEllipse(QPointF(10.5, 5.8), 1.1, 1.1);
        break;
    }
    case VQShape::kAudio:
        g.setBrush(ink);
        g.drawEllipse(QPointF(6.5, 11.5), 1.6, 1.3);
        g.drawLine(QPointF(8, 11.5), QPointF(8, 5));
        g.drawLine(QPointF(8, 5), QPointF(11, 6.5));
        break;
    case VQShape::kVideo:
        g.drawRect(QRectF(4.5, 5.5, 7, 6));
        g.setBrush(ink);
        g.drawPolygon(QPolygonF({QPointF(7, 7), QPointF(10, 8.5), QPointF(7, 10)}));
        break;
    case VQShape::kJava:
        g.drawRect(QRectF(5, 8, 5, 4.5));
        g.drawArc(QRectF(9, 8.5, 3, 3), -90 * 16, 180 * 16);
        g.drawLine(QPointF(6.5, 4.5), QPointF(6.5, 6.5));
        g.drawLine(QPointF(8.5, 4.5), QPointF(8.5, 6.5));
        break;
    case VQShape::kArchive:
        g.drawRect(QRectF(4.5, 5, 7, 8));
        for (int y : {6, 8, 10})
            g.drawLine(QPointF(8, y), QPointF(8, y + 1));
        break;
    case VQShape::kOther:
    case VQShape::kRoot:
        break;
    }
}

void DrawState(QPainter& g, VQState state) {
    // The badge goes in the lower right corner over the body. The downloaded and other states draw
    // none.
    if (state == VQState::kFailed) {
        g.setPen(QPen(QColor(0xc6, 0x28, 0x28), 2.2, Qt::SolidLine, Qt::RoundCap));
        g.drawLine(QPointF(9.5, 9.5), QPointF(14.5, 14.5));
        g.drawLine(QPointF(14.5, 9.5), QPointF(9.5, 14.5));
    } else if (state == VQState::kSelected) {
        g.setPen(QPen(QColor(0x1b, 0x5e, 0x20), 2.2, Qt::SolidLine, Qt::RoundCap));
        g.drawLine(QPointF(9, 12), QPointF(11, 14.5));
        g.drawLine(QPointF(11, 14.5), QPointF(15, 9));
    } else if (state == VQState::kFiltered) {
        g.setPen(QPen(QColor(0x55, 0x55, 0x55), 2, Qt::SolidLine, Qt::RoundCap));
        g.drawEllipse(QPointF(12, 12), 2.8, 2.8);
        g.drawLine(QPointF(10, 14), QPointF(14, 10));
    }
}

void DrawRoot(QPainter& g, bool selected) {
    const QColor outline(0x1f, 0x3a, 0x5f);
    g.setPen(QPen(outline, 1));
    // The selected root differs from the plain one only in its fill.
    g.setBrush(selected ? QColor(0x7f, 0xc4, 0xf5) : QColor(0x4a, 0x90, 0xd9));
    g.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    g.setBrush(Qt::NoBrush);
    g.setPen(QPen(QColor(0xee, 0xf6, 0xfc), 1));
    g.drawEllipse(QRectF(5, 1.5, 6, 13));
    g.drawLine(QPointF(1.5, 8), QPointF(14.5, 8));
    g.drawLine(QPointF(8, 1.5), QPointF(8, 14.5));
}

void Paint(QPainter& g, const CVQPicture& p) {
    if (p.shape == VQShape::kRoot) {
        DrawRoot(g, p.state == VQState::kSelected);
        return;
    }
    const QColor body = BodyColor(p);
    // Downloaded bodies get a lighter fold and a white mark. Others get a darker fold, since
    // lighter with a factor below 100 darkens, and a dark mark.
    const bool dark = p.state == VQState::kDownloaded;
    // A sheet with a folded corner.
    g.setPen(QPen(QColor(0x30, 0x30, 0x30), 1));
    g.setBrush(body);
    g.drawPolygon(QPolygonF({QPointF(2.5, 1.5), QPointF(10, 1.5), QPointF(13.5, 5),
                             QPointF(13.5, 14.5), QPointF(2.5, 14.5)}));
    g.setBrush(body.lighter(dark ? 150 : 90));
    g.drawPolygon(QPolygonF({QPointF(10, 1.5), QPointF(10, 5), QPointF(13.5, 5)}));
    DrawMark(g, p.shape, dark ? QColor(Qt::white) : QColor(0x30, 0x30, 0x30));
    // Among the pictures that reach this line, a shade of 4 or more comes only from the odd
    // downloaded-page pictures 3, 5, 7 and 9.
    if (p.shade >= 4) { // a selected downloaded page: a light frame
        g.setPen(QPen(QColor(0xff, 0xe0, 0x82), 1));
        g.setBrush(Qt::NoBrush);
        g.drawRect(QRectF(3.5, 2.5, 6, 11));
    }
    DrawState(g, p.state);
}

} // namespace

int CVQContentsPictures::IndexFor(int kind, int group, int status, std::uint16_t selection,
                                  int depth) {
    const VQState state = StateOf(status, selection);
    // A downloaded HTML node picks an even picture by depth: depth 5 gives 2 + 2 * 1 = 4. Other
    // nodes take their row's picture for the state.
    if (state == VQState::kDownloaded && group == vq::kGroupHtml)
        return 2 + 2 * (depth % 4);
    return RowOf(kind, group).pictures[static_cast<std::size_t>(state)];
}

QPixmap CVQContentsPictures::Pixmap(int index, int size) {
    // The picture table is built once, on the first call. An index out of range is clamped to the
    // first or last picture.
    static const auto pictures = Pictures();
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter g(&pixmap);
    g.setRenderHint(QPainter::Antialiasing);
    // The 16-unit drawing is scaled to the pixmap; for size 24 the factor is 1.5.
    g.scale(size / 16.0, size / 16.0);
    Paint(g, pictures[static_cast<std::size_t>(std::clamp(index, 0, kCount - 1))]);
    return pixmap;
}

QIcon CVQContentsPictures::Icon(int index) {
    // All icons are built once, on first use, each at sizes 16, 24 and 32.
    static const std::vector<QIcon> icons = [] {
        std::vector<QIcon> made;
        for (int i = 0; i < kCount; ++i) {
            QIcon icon;
            // The root and the downloaded pages show their next picture when selected.
            const bool paired = i == 0 || (i >= 2 && i <= 8 && i % 2 == 0);
            for (int size : {16, 24, 32}) {
                icon.addPixmap(Pixmap(i, size), QIcon::Normal);
                icon.addPixmap(Pixmap(paired ? i + 1 : i, size), QIcon::Selected);
            }
            made.push_back(icon);
        }
        return made;
    }();
    // Indexes out of range are clamped, as in Pixmap.
    return icons[static_cast<std::size_t>(std::clamp(index, 0, kCount - 1))];
}
