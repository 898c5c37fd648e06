// The program's look: a visual theme (a Qt style with a palette of its own) or a skin file, and
// the skin record that colours the window's areas, both applied at once to the running program.
// A skin file that cannot be used changes nothing: the look before it stays, and the reason is
// given back for the user.
#pragma once

#include "desktop/model/skin_record.h"
#include "desktop/shell/skin/skin_file.h"
#include "desktop/shell/skin/skin_icons.h"
#include "desktop/shell/skin/skin_kinds.h"

#include <QImage>
#include <QPalette>
#include <QString>
#include <array>

class CVQFrame;
struct CVQProgramOptions;

class CVQSkinMan : public CVQSkinKinds {
public:
    // Applies the options' theme or skin file to the program and to frame (when there is one).
    // A skin file that cannot be used leaves the look as it was; then options go back to the
    // theme shown and the returned text says why (empty when all went well).
    QString Apply(CVQProgramOptions& options, CVQFrame* frame);
    // Colours the window's areas again from the record (after the surface was rebuilt).
    void PaintFrame(CVQFrame& frame);

    const CVQSkinRecord& Record() const { return m_record; }
    int Type() const { return m_type; }
    int Style() const { return m_style; }
    // A bitmap of the skin file in use (index 1-24), or a null image.
    QImage GetSkinBitmap(int index) const { return m_file.Bitmap(index); }

    // The palette and the Qt style of a theme (type 1-5).
    static QPalette ThemePalette(int type, int style);
    static QString ThemeStyleName(int type);
    // The skin record of a theme.
    static CVQSkinRecord ThemeRecord(int type, int style);
    // Where "SkinFile" lies: an absolute path as it stands, else the user's program data folder
    // or the program's data folder, whichever holds it.
    static QString SkinPath(const std::string& skinFile);

private:
    void ApplyTheme(int type, int style);
    bool LoadSkinFile(const QString& path, QString& problem);
    void ApplyToProgram() const;
    void PaintToolbarPictures(CVQFrame& frame);
    void PaintSkinParts(CVQFrame& frame) const;

    CVQSkinRecord m_record;
    CVQSkinFile m_file;
    CVQSkinIcons m_icons;
    int m_type = -1;
    int m_style = 0;
    int m_themeType = kOffice2007; // the theme shown last: a failed skin falls back to it
    int m_themeStyle = kSilver;
};
