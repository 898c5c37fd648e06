// The 45 pictures of the contents tree: one per file-type group and state, painted once at
// start. A page or file takes its group's picture for its state (selected for the next download,
// downloaded, failed, filtered out, anything else); downloaded pages alternate in four shades by
// depth. Each shape has a dark outline around a light body, so it reads on light and dark themes.
#pragma once

#include <QIcon>
#include <cstdint>

class CVQContentsPictures {
public:
    static constexpr int kCount = 45;

    // The picture of a node (not the root, which has picture 0, selected 1).
    static int IndexFor(int kind, int group, int status, std::uint16_t selection, int depth);
    // The picture, with its selected variant for the root and the downloaded pages.
    static QIcon Icon(int index);
    static QPixmap Pixmap(int index, int size);
};
