// The actions of the command table.
#include "desktop/shell/command_set.h"

#include "desktop/shell/ui_text.h"

#include <QAction>
#include <QIcon>
#include <QKeySequence>

namespace {

// The enum's values serve directly as positions in the action and handler arrays.
std::size_t Index(VQCommand command) {
    return static_cast<std::size_t>(command);
}

} // namespace

CVQCommandSet::CVQCommandSet(QObject* parent) : QObject(parent) {
    // One action per table entry, each owned by this object.
    for (const CVQCommandInfo& info : vq::CommandTable()) {
        auto* action = new QAction(this);
        action->setCheckable(info.checkable);
        if (info.shortcut)
            action->setShortcut(QKeySequence(QString::fromLatin1(info.shortcut)));
        if (info.icon)
            action->setIcon(QIcon::fromTheme(QString::fromLatin1(info.icon)));
        const VQCommand command = info.command;
        // Triggering goes through Run, so a handler set later with SetHandler takes effect without
        // reconnecting.
        connect(action, &QAction::triggered, this, [this, command] { Run(command); });
        m_actions[Index(command)] = action;
    }
    Retranslate();
    // All actions start with no project open and no download running, so the table's rules apply
    // from the start.
    Update(false, false);
}

QAction* CVQCommandSet::Action(VQCommand command) const {
    return m_actions[Index(command)];
}

void CVQCommandSet::SetHandler(VQCommand command, std::function<void()> handler) {
    m_handlers[Index(command)] = std::move(handler);
}

bool CVQCommandSet::HasHandler(VQCommand command) const {
    return static_cast<bool>(m_handlers[Index(command)]);
}

void CVQCommandSet::Trigger(VQCommand command) {
    QAction* action = Action(command);
    // A disabled command does nothing when triggered from code, just as from a menu.
    if (action->isEnabled())
        action->trigger();
}

void CVQCommandSet::Update(bool projectOpen, bool downloadRuns) {
    m_projectOpen = projectOpen;
    m_downloadRuns = downloadRuns;
    for (const CVQCommandInfo& info : vq::CommandTable())
        Action(info.command)->setEnabled(vq::CommandEnabled(info.rule, projectOpen, downloadRuns));
}

void CVQCommandSet::Retranslate() {
    for (const CVQCommandInfo& info : vq::CommandTable()) {
        QAction* action = Action(info.command);
        action->setText(vq::UiText(info.textId));
        action->setStatusTip(vq::PromptStatus(info.promptId));
        action->setToolTip(vq::PromptTooltip(info.promptId));
    }
}

void CVQCommandSet::Run(VQCommand command) {
    const std::function<void()>& handler = m_handlers[Index(command)];
    // With no handler set, the command is reported through Unhandled so that another part can act
    // on it.
    if (handler)
        handler();
    else
        emit Unhandled(command);
}
