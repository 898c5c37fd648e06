// The stored files that the web site no longer has (it answered 404 for them), gathered while a
// download runs and dealt with at its end: moved to the trash (or deleted when the user asked
// for that) only after a download that completed and reached its start pages, and past a share
// of the copy that a user would not expect only with the user's yes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

class CVQDocNode;
class CVQRunContext;

// What the end of a download knows when it judges the outdated files.
struct CVQOutdatedFacts {
    std::size_t count = 0;      // outdated files
    std::uint64_t stored = 0;   // files the copy held when the download started
    std::uint64_t answered = 0; // files stored by this download
    std::uint64_t failed = 0;   // files that failed in this download
    bool completed = false;     // neither stopped nor ended by a limit, and something stored
    bool startsReached = false; // every start page was downloaded
    bool treeRepaired = false;  // the project file had to be repaired when it was read
};

enum class VQOutdatedVerdict { Delete, Ask, Keep };

struct CVQOutdatedJudgement {
    VQOutdatedVerdict verdict = VQOutdatedVerdict::Keep;
    std::string why; // for Ask and Keep: the reason, in words
};

class CVQOutdatedFiles {
public:
    static CVQOutdatedJudgement Judge(const CVQOutdatedFacts& facts);

    // A worker's node whose stored file the server no longer has; any thread.
    void Add(CVQDocNode& node);
    // On the control thread once every worker has ended.
    void Settle(CVQRunContext& run, bool completed);

private:
    static void Keep(CVQRunContext& run, const std::vector<CVQDocNode*>& nodes,
                     const std::string& why);
    static void Delete(CVQRunContext& run, const std::vector<CVQDocNode*>& nodes);

    std::mutex m_lock;
    std::vector<CVQDocNode*> m_nodes;
};
