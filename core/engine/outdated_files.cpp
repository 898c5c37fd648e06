// The outdated files of a download: judged, asked about, and moved to the trash at its end.
#include "core/engine/outdated_files.h"

#include "core/engine/run_context.h"
#include "core/project/doc.h"
#include "core/project/text_format.h"
#include "core/resources/string_table.h"

CVQOutdatedJudgement CVQOutdatedFiles::Judge(const CVQOutdatedFacts& facts) {
    using V = VQOutdatedVerdict;
    // A run that did not get through, or a tree that is not what was saved, says nothing
    // reliable about what the site lost.
    if (!facts.completed)
        return {V::Keep, VQText(IDS_OUTDATED_WHY_NOT_COMPLETED)};
    if (!facts.startsReached)
        return {V::Keep, VQText(IDS_OUTDATED_WHY_START_FAILED)};
    if (facts.treeRepaired)
        return {V::Keep, VQText(IDS_OUTDATED_WHY_REPAIRED)};
    // A server in trouble answers errors for much of the site: not a site that lost its files.
    if (facts.failed > facts.answered)
        return {V::Ask, VQText(IDS_OUTDATED_WHY_ERRORS)};
    if (facts.count * 10 > facts.stored)
        return {V::Ask, VQFormat(IDS_OUTDATED_WHY_SHARE, std::to_string(facts.stored).c_str())};
    return {V::Delete, {}};
}

void CVQOutdatedFiles::Add(CVQDocNode& node) {
    std::lock_guard lock(m_lock);
    m_nodes.push_back(&node);
}

void CVQOutdatedFiles::Settle(CVQRunContext& run, bool completed) {
    // Taken out first: the question below waits for the user, and no lock is held meanwhile.
    std::vector<CVQDocNode*> nodes;
    {
        std::lock_guard lock(m_lock);
        nodes.swap(m_nodes);
    }
    if (nodes.empty())
        return;
    CVQDoc& doc = run.Doc();
    const CVQDownloadState& state = doc.Run();
    CVQOutdatedFacts facts;
    facts.count = nodes.size();
    facts.stored = state.filesStoredBefore;
    facts.answered = state.filesStored;
    facts.failed = state.filesFailed;
    facts.completed = completed;
    facts.startsReached = run.StartsReached();
    facts.treeRepaired = doc.ReadRepaired();
    const CVQOutdatedJudgement judgement = Judge(facts);
    if (judgement.verdict == VQOutdatedVerdict::Keep)
        return Keep(run, nodes, judgement.why);
    if (judgement.verdict == VQOutdatedVerdict::Ask) {
        CVQOutdatedQuestion question;
        question.count = facts.count;
        question.stored = facts.stored;
        question.why = judgement.why;
        question.toTrash = !run.Request().deleteOutright;
        question.unattended = run.Request().unattended;
        question.text =
            VQFormat(question.toTrash ? IDS_OUTDATED_ASK_TRASH : IDS_OUTDATED_ASK_DELETE,
                     std::to_string(facts.count).c_str(), judgement.why.c_str());
        const auto& confirm = run.Hooks().confirmOutdated;
        const CVQStopSignal& stop = state.stopRequest;
        if (!confirm || stop.IsSet() || !confirm(question, stop))
            return Keep(run, nodes, judgement.why);
    }
    Delete(run, nodes);
}

// The files stay, and so do their nodes as downloaded: the copy still holds them, and the next
// update judges them again.
void CVQOutdatedFiles::Keep(CVQRunContext& run, const std::vector<CVQDocNode*>& nodes,
                            const std::string& why) {
    CVQDoc& doc = run.Doc();
    doc.Log().Text(
        VQFormat(IDS_LOG_OUTDATED_KEPT, std::to_string(nodes.size()).c_str(), why.c_str()));
    for (CVQDocNode* node : nodes) {
        node->status = kStatusDownloaded;
        node->reason = 0;
        doc.TreeNotice(node, VQTreeChange::Changed);
    }
}

// Only a regular file of the copy goes, reached without following a link; the program's own
// files are never among the outdated ones.
void CVQOutdatedFiles::Delete(CVQRunContext& run, const std::vector<CVQDocNode*>& nodes) {
    CVQDoc& doc = run.Doc();
    const bool outright = run.Request().deleteOutright;
    int logId = IDS_LOG_FILE_DELETED;
    const vq::CVQRemoveStoredFile toTrash =
        vq::TrashRemover([&](bool moved, const std::string& path) {
            if (!moved)
                doc.Log().Text(VQFormat(IDS_LOG_OUTDATED_NO_TRASH, path.c_str()));
            logId = moved ? IDS_LOG_OUTDATED_TRASHED : IDS_LOG_FILE_DELETED;
        });
    for (CVQDocNode* node : nodes) {
        const std::string path(node->LocalPath());
        if (path.empty() || doc.Tree().FindByLocalPath(path, node))
            continue; // nothing stored, or another address is stored in the same file
        const std::size_t gone = vq::DeleteStoredFiles(
            {{path, node->group}}, true, [&doc](std::string_view p) { return doc.CopyFolderOf(p); },
            outright ? vq::CVQRemoveStoredFile() : toTrash);
        if (gone == 0)
            continue;
        doc.Log().Text(VQFormat(logId, path.c_str()));
        doc.Tree().SetLocalPath(node, {});
        doc.TreeNotice(node, VQTreeChange::Changed);
    }
}
