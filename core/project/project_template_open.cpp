// Opening a template as a new project or over the open one: the steps that need the project.
#include "core/project/doc.h"
#include "core/project/project_template.h"

bool CVQTempl::OpenAsNewProject(CVQDoc& doc, const std::string& path) {
    doc.NewProject();
    CVQPrjSettings settings = *doc.Settings();
    if (!Read(path, settings))
        return doc.Load(path);
    doc.SetSettings(settings);
    // The project exists only in memory until it is saved under this name.
    doc.SetPathName(ProjectPathFor(path));
    if (CVQDocNode* root = doc.Tree().Root(); root && !settings.title.empty())
        doc.Tree().SetTitle(root, settings.title);
    doc.SetModified(true);
    // The view shows the tree as the new settings say.
    doc.TreeReloaded();
    return true;
}

bool CVQTempl::ApplyToProject(CVQDoc& doc, const std::string& path) {
    // A template that fails halfway must not leave the project's settings half replaced.
    CVQPrjSettings settings = *doc.Settings();
    if (!Read(path, settings))
        return false;
    doc.SetSettings(settings);
    doc.SetModified(true);
    doc.TreeReloaded();
    return true;
}
