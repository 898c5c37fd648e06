// The trees' font.
#include "desktop/shell/tree_font.h"

#include "core/project/program_options.h"
#include "desktop/shell/contents/contents_panel.h"
#include "desktop/shell/contents/contents_views.h"
#include "desktop/shell/frame.h"
#include "desktop/shell/panes/project_tree.h"
#include "desktop/shell/panes/projects_panel.h"

#include <QTreeView>
#include <algorithm>
#include <cstdlib>

namespace {

// Compares against freshly constructed options, so only the name, height and weight decide whether
// the font is the stored default.
bool IsStoredDefault(const CVQProgramOptions& options) {
    const CVQProgramOptions defaults;
    return options.fontName == defaults.fontName && options.fontHeight == defaults.fontHeight &&
           options.fontWeight == defaults.fontWeight;
}

} // namespace

namespace vq {

QFont TreeFont(const CVQProgramOptions& options) {
    // The stored default and an empty face name both give QFont(), the application's default font.
    if (IsStoredDefault(options) || options.fontName.empty())
        return QFont();
    QFont font(QString::fromStdString(options.fontName));
    // A hand-edited registry may hold any height: kept within what a tree can show.
    font.setPixelSize(std::clamp(std::abs(options.fontHeight), 6, 72));
    // A weight of 700 or more is bold; every other weight, including 600, is normal.
    font.setWeight(options.fontWeight >= 700 ? QFont::Bold : QFont::Normal);
    return font;
}

void ApplyTreeFont(CVQFrame& frame, const CVQProgramOptions& options) {
    const QFont font = TreeFont(options);
    // A pane that cannot be found is skipped, so either tree alone can be updated.
    if (CVQContentsPanel* contents = ContentsPanel(frame))
        contents->Tree()->setFont(font);
    if (auto* projects = frame.Window().findChild<CVQProjectsPanel*>())
        projects->Tree()->setFont(font);
}

} // namespace vq
