// One worker of a running download: takes the next node, fetches it with its own client, lets
// its own parser add the links found, and records how it went.
#pragma once

#include "core/content/parser.h"
#include "core/net/client.h"
#include "core/project/doc_node.h"
#include "core/project/doc_observer.h"
#include "core/project/project_settings.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

class CVQDoc;
class CVQDocNode;
class CVQRunContext;

class CVQDownloadWorker {
public:
    // index 0 is the first worker: it begins with startAddress, starts the workers that are
    // missing and ends the run once nobody has work left.
    CVQDownloadWorker(CVQRunContext& run, int index, std::string startAddress);
    CVQDownloadWorker(const CVQDownloadWorker&) = delete;
    CVQDownloadWorker& operator=(const CVQDownloadWorker&) = delete;

    // The loop; returns when the worker ends.
    void Run();

private:
    // What one call of Download left behind.
    // One try at the node's address: the client's result, and what the worker knew before.
    struct Attempt : CVQDownloadResult {
        bool wasIncomplete = false; // the node was an incomplete download
        std::uint64_t knownSize = 0;
    };

    void Begin();
    bool TakeNext();
    void Handle();
    void Succeeded(Attempt& attempt);
    void Failed(Attempt& attempt);
    void RetryLater(CVQDocNode& node);
    // Back to the frontier, to be taken again.
    void WaitsAgain(CVQDocNode& node);
    // A server's own rules: robots.txt (true when it forbids the address, which is then
    // recorded), and its Retry-After (true when the address waits for it).
    bool RobotsForbid(const CVQPrjSettings& settings);
    bool ServerAskedToWait(CVQDocNode* node);
    bool IsStartPage() const;
    void RecordFailure(const Attempt& attempt);
    CVQDocNode* MakeStartNode(const Attempt& attempt);
    void DiscardPage(CVQDocNode& node);
    void ReportRow(const Attempt& attempt, int errorCode);
    void ShowRow(const std::string& address, VQRowState state, std::uint64_t size);
    void ClearRow();
    bool SpeedPause();
    bool PauseBetweenFiles();
    void StartMissingWorkers();
    // The parser asks servers what an address holds outside the worker's turn at reading.
    void AskOutsideTurn();
    // Reads the stored page in one of the run's turns; not at all when the stop came first.
    void ReadInTurn(const Attempt& attempt, CVQDocNode* node, bool storedCopy,
                    std::string* received);
    std::string ParentAddress(const CVQDocNode& node) const;
    // Whether the node's file was stored by an earlier run (it was taken as downloaded).
    bool StoredEarlier() const;

    CVQRunContext& m_run;
    CVQDoc& m_doc;
    const int m_index;
    std::string m_startAddress;
    CVQInet m_inet;
    CVQParser m_parser;

    std::string m_address;
    CVQDocNode* m_node = nullptr;
    int m_takenStatus = kStatusToAnalyze; // m_node's status before this worker took it
    bool m_haveAddress = false;
    bool m_firstFile = true;
    bool m_fetchingStart = false; // worker 0's first address: a start address without its node
    bool m_inTurn = false;        // holds one of the run's turns at reading pages
    std::optional<std::chrono::steady_clock::time_point> m_lastSuccess;
};

namespace vq {

// A start address as a worker fetches it: "http://" in front of an address without a protocol,
// "file://" in front of a local path.
std::string WithProtocol(std::string_view address);

} // namespace vq
