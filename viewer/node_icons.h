// The pictures of the viewer: the tree's image list of 20 node images and the program's logo.
#pragma once

#include <QIcon>
#include <QImage>
#include <QPixmap>

class CVQNodeIcons {
public:
    static constexpr int kImageCount = 20;

    // Image 0 the project's globe over pages; 1-6 red, teal and olive books, closed and open;
    // 7 a grey book; then picture, speaker, film strip, "J", "A" and page of text, each in colour
    // and in grey (absent file).
    static QPixmap Image(int index, int size);

    // The icon of a tree item: its image, and its selected image when it is selected.
    static QIcon Icon(int normal, int selected, int size);

    // The logo of the welcome page and the About box: size pixels square.
    static QImage Logo(int size);
};
