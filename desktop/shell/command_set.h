// The window's actions, one per command of the command table: the menus, toolbars, ribbon, tray
// menu and context menus all show these, so a command is enabled, checked and named in one place.
#pragma once

#include "desktop/model/command_table.h"

#include <QObject>
#include <QPointer>
#include <array>
#include <functional>
#include <vector>

class QAction;
class QWidget;

class CVQCommandSet : public QObject {
    Q_OBJECT

public:
    explicit CVQCommandSet(QObject* parent);

    QAction* Action(VQCommand command) const;
    // What the command does; a command without a handler shows that its part is not there yet.
    void SetHandler(VQCommand command, std::function<void()> handler);
    bool HasHandler(VQCommand command) const;
    // What the command does while the keyboard focus is inside scope (a pane's own tree, for
    // "Cut", "Copy", "Paste", "Delete"...): it comes before the handler there.
    void SetFocusHandler(VQCommand command, QWidget* scope, std::function<void()> handler);
    // Runs the command as a click on any surface does (when it is enabled).
    void Trigger(VQCommand command);

    // Enables every command by its rule from the two facts.
    void Update(bool projectOpen, bool downloadRuns);
    bool ProjectOpen() const { return m_projectOpen; }
    bool DownloadRuns() const { return m_downloadRuns; }
    // Takes the labels, status texts and tooltips from the text lookup again.
    void Retranslate();

signals:
    // A command without a handler was used.
    void Unhandled(VQCommand command);

private:
    void Run(VQCommand command);

    std::array<QAction*, static_cast<std::size_t>(VQCommand::kCount)> m_actions{};
    std::array<std::function<void()>, static_cast<std::size_t>(VQCommand::kCount)> m_handlers;
    struct CVQFocusHandler {
        VQCommand command;
        QPointer<QWidget> scope;
        std::function<void()> handler;
    };
    std::vector<CVQFocusHandler> m_focusHandlers;
    bool m_projectOpen = false;
    bool m_downloadRuns = false;
};
