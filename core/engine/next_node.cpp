// Taking the next node under the queue lock.
#include "core/engine/next_node.h"

#include "core/project/doc.h"

CVQNextNode::CVQNextNode(CVQDoc& doc) : m_doc(doc), m_filter(doc), m_queue(doc.Tree()) {}

CVQNextNode::~CVQNextNode() {
    End();
}

// Runs under the queue lock. It sets the type, branch mode and walk order (downloadMethod 1 goes
// branch by branch, any other value level by level), then makes the queue the tree's listener so
// that nodes added later reach it.
void CVQNextNode::Begin(int downloadType, CVQDocNode* branch, const std::string& startDirUrl) {
    std::lock_guard lock(m_doc.QueueLock());
    m_type = downloadType;
    m_branch = branch != nullptr;
    m_filter.SetStartDirUrl(startDirUrl);
    const VQWalkOrder order = m_doc.Settings()->downloadMethod == 1 ? VQWalkOrder::kBranchByBranch
                                                                    : VQWalkOrder::kLevelByLevel;
    m_queue.Reset(order, downloadType, branch);
    m_doc.Tree().SetListener(&m_queue);
}

void CVQNextNode::End() {
    // The destructor calls this too, so the tree never keeps a listener pointing at a destroyed
    // queue.
    m_doc.Tree().SetListener(nullptr);
    m_queue.Invalidate();
}

// Called for each queue candidate under the queue lock. Special downloads skip the filters. A
// rejected node is marked filtered and counted, and collected so that its notice is sent after the
// lock is released.
bool CVQNextNode::Judge(CVQDocNode& node) {
    m_doc.QueueLock().AssertHeld();
    if (IsSpecialDownload(m_type))
        return true;
    if (m_filter.Allowed(node) && m_filter.LevelCheck(node))
        return true;
    node.status = kStatusFiltered;
    ++m_doc.Run().filesFiltered;
    m_passedOver.push_back(&node);
    return false;
}

CVQNextNode::Choice CVQNextNode::Take(int worker, const std::function<bool(int)>& othersBusy) {
    Choice choice;
    std::vector<CVQDocNode*> passedOver;
    {
        std::lock_guard lock(m_doc.QueueLock());
        CVQDocNode* node = m_queue.Next([this](CVQDocNode& n) { return Judge(n); });
        auto& idle = m_doc.Run().idle[static_cast<std::size_t>(worker)];
        if (node) {
            choice.previousStatus = node->status;
            // Marking the node as downloading under the same lock keeps other workers from taking
            // it. The old status goes back to the caller.
            node->status = kStatusDownloading;
            if (IsSpecialDownload(m_type))
                node->selection &= static_cast<std::uint16_t>(~kSelSelected);
            else if (m_doc.Settings()->down || m_branch)
                node->selection &= static_cast<std::uint16_t>(~kSelForcedIn);
            idle = false;
        } else {
            idle = true;
            // othersBusy is asked only when nothing was found, and still under the queue lock.
            choice.othersBusy = othersBusy(worker);
        }
        choice.node = node;
        passedOver.swap(m_passedOver);
    }
    // Tree notices for passed-over nodes are sent after the queue lock is released.
    for (CVQDocNode* n : passedOver)
        m_doc.TreeNotice(n, VQTreeChange::Changed);
    return choice;
}

bool CVQNextNode::TakeStartNode(CVQDocNode& node, int* previousStatus) {
    std::lock_guard lock(m_doc.QueueLock());
    const int status = node.status;
    // Only a node waiting to be analysed or checked can be taken as a start node. Any other status
    // leaves it untouched.
    if (status != kStatusToAnalyze && status != kStatusToCheck)
        return false;
    if (previousStatus)
        *previousStatus = status;
    node.status = kStatusDownloading;
    return true;
}

void CVQNextNode::Requeue(CVQDocNode& node) {
    std::lock_guard lock(m_doc.QueueLock());
    m_queue.Requeue(node);
}

void CVQNextNode::Release(const CVQDocNode& node) {
    m_queue.Release(node);
}
