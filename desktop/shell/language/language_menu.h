// The "Language" menu of the classic menu bar and of the ribbon's caption bar: one item per
// language of the list, the one in use checked, then "Download other languages" and "Refresh".
// Choosing an item changes the language at once, as the Options dialog does.
#pragma once

#include <QMenu>

class CVQFrame;

class CVQLanguageMenu : public QMenu {
    Q_OBJECT

public:
    // Only the first ten languages of the list can be chosen.
    static constexpr int kChoosable = 10;

    // Makes the menu of the frame's "Language" command.
    static void Install(CVQFrame& frame);

    CVQLanguageMenu(CVQFrame& frame, QWidget* parent);
    // The items again from a fresh language list.
    void Rebuild();

private:
    void Choose(const std::string& file);

    CVQFrame& m_frame;
};
