// The nine 16 x 16 images of the projects list, drawn for it: a closed and an open folder, and a
// project page plain or with a mark of its state (running, looked at, failed, paused, warned).
#pragma once

#include <QIcon>

class CVQProjectIcons {
public:
    static constexpr int kCount = 9;
    // image 0-8; another value gives the plain project.
    static QIcon Icon(int image);
};
