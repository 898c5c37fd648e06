// Reading and writing the project file, section by section, and saving it safely.
#include "core/project/project_file.h"

#include "core/address/address.h"
#include "core/address/name_hash.h"
#include "core/address/text_util.h"
#include "core/project/archive_reader.h"
#include "core/project/archive_writer.h"
#include "core/project/doc_tree.h"
#include "core/project/project_settings.h"
#include "core/project/url_filter_form.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The link number written for a missing node (a null prev, next, parent or first child) or an id
// outside the numbering; OfId returns it for such ids.
constexpr std::uint32_t kNoIndex = 0xFFFFFFFF;
// The limit ReadTree passes to the reader for each node title, and the length the project title is
// cut to when a root has to be made from it.
constexpr std::size_t kMaxTitle = 127;
constexpr std::size_t kMaxLocalPath = 1039;
// The second settings block holds this many DWORDs after maxMinFs: the first carries the seal
// mark, the reader skips the other nine unread.
constexpr std::size_t kReservedDwords = 10;
// The highest value the 16-bit field of the main block can hold; the exact value follows in
// the trailing section.
constexpr int kMaxTreeFilesWord = 0xFFFF;
// The highest exact tree file count accepted from the trailing section; a larger stored value
// leaves the count taken from the main block.
constexpr int kMaxTreeFiles = 100000;
// Begins the optional section of entity tags after the server's rules ("ETAG" read as a
// little-endian DWORD), so that a reader tells it from whatever a later version may put there.
constexpr std::uint32_t kEntityTagsMark = 0x47415445;
// "SEAL": the first reserved DWORD of the second settings block says that the file ends in a seal,
// the mark and the CRC-32 of every byte before the seal. Readers that skip the reserved DWORDs
// and stop before the end never see either, so earlier versions still open a sealed file; this
// one refuses a sealed file that was cut or changed.
constexpr std::uint32_t kSealMark = 0x4C414553;
// The mark and the CRC, four bytes each, at the very end of the file.
constexpr std::size_t kSealSize = 8;

// --- Helpers ---------------------------------------------------------------------------------

std::uint32_t Low16(int value) {
    // A negative value keeps its low two's-complement half: -1 becomes 0xFFFF, which pass 3 of the
    // reader maps back to -1 for node reasons.
    return static_cast<std::uint32_t>(value) & 0xFFFF;
}

// Each half is cut to 16 bits before packing, so Pack(1, 70000) stores 70000 & 0xFFFF = 4464 above
// the 1; callers clamp or map values that could exceed 16 bits first.
std::uint32_t Pack(int low, int high) {
    return Low16(low) | Low16(high) << 16;
}

// A whole-megabyte count that fits its DWORD.
std::uint32_t WholeMegabytes(double bytes) {
    // Example: 2.5 MB worth of bytes gives 2, and 0.4 MB gives 0.
    const double mb = std::floor(bytes / vq::kBytesPerMb);
    // Written as !(mb > 0) so that NaN, which fails every comparison, also gives 0 instead of
    // reaching the cast; zero and negatives give 0 too.
    if (!(mb > 0))
        return 0;
    // Saturates instead of casting a double beyond the DWORD range, which would be undefined.
    return mb >= 4294967295.0 ? 0xFFFFFFFF : static_cast<std::uint32_t>(mb);
}

// Rejects NaN, infinities and negatives; every reader below keeps the setting's current value when
// a stored size fails this.
bool IsValidSize(double value) {
    return std::isfinite(value) && value >= 0;
}

// The pre-order numbers of a tree's nodes by id, for the node records' links.
class CVQNodeNumbers {
public:
    // m_count is declared before m_numbers, so its "= 0" has run before the constructor hands it
    // to PreOrderNumbers, and the count that call leaves there is what Count returns and WriteTree
    // writes; swapping the two members would reset it afterwards.
    explicit CVQNodeNumbers(const CVQDocTree& tree) : m_numbers(tree.PreOrderNumbers(m_count)) {}
    std::uint32_t Of(const CVQDocNode* node) const { return node ? OfId(node->id) : kNoIndex; }
    // Ids are indexes into the numbering table; an id past its end gives kNoIndex, which
    // WriteEntityTags uses to skip tags of ids it cannot number.
    std::uint32_t OfId(std::uint32_t id) const {
        return id < m_numbers.size() ? m_numbers[id] : kNoIndex;
    }
    std::size_t Count() const { return m_count; }

private:
    std::size_t m_count = 0;
    std::vector<std::uint32_t> m_numbers;
};

// The extension delta of one group against its base table.
void WriteExtensionDelta(CVQArchiveWriter& out, int groupBit, const CVQCustomArray& list) {
    // State 0 is a listed extension that is disabled, 1 an enabled one not in the base table, 2 a
    // base extension missing from the list; ext views strings held by the list or by base, both
    // alive until the function returns.
    struct Entry {
        std::uint8_t state;
        std::string_view ext;
    };
    std::vector<Entry> entries;
    const auto base = vq::BaseExtensions(groupBit);
    // Case is ignored, so an enabled "HTM" in the list matches a base "htm" and nothing is written
    // for it.
    const auto inBase = [&base](std::string_view ext) {
        return std::any_of(base.begin(), base.end(),
                           [ext](std::string_view b) { return vq::EqualsIgnoreCase(b, ext); });
    };
    // Example: base {htm, html}, list {htm on, html off, php on} writes html with state 0 and php
    // with state 1, nothing for htm; a list without html at all would write html with state 2
    // instead.
    for (const CVQFileExt& entry : list)
        if (!(entry.enabled && inBase(entry.ext)))
            entries.push_back({static_cast<std::uint8_t>(entry.enabled ? 1 : 0), entry.ext});
    for (std::string_view ext : base)
        if (!vq::FindExt(list, ext))
            entries.push_back({2, ext});
    // groupBit is repeated in every entry; the reader chooses the list by each entry's own bit,
    // not by the group it is reading.
    out.Dword(static_cast<std::uint32_t>(entries.size()));
    for (const Entry& entry : entries) {
        out.Int(groupBit);
        out.Byte(entry.state);
        out.String(entry.ext);
    }
}

// Applies extension delta entries to the lists without walking a list for each entry, so that a
// file with a huge delta still loads in linear time.
class ExtensionDeltaReader {
public:
    // Keeps a reference to the settings, so it must not outlive them.
    explicit ExtensionDeltaReader(CVQPrjSettings& settings) : m_settings(settings) {}
    // ReadLaterSections can return from inside the delta loop on a cut file; running Finish here
    // still drops the entries removed so far when the object leaves its scope.
    ~ExtensionDeltaReader() { Finish(); }

    // A group's delta starts: its list goes back to the base table that the delta is against.
    void StartGroup(int groupBit) {
        CVQCustomArray* list = m_settings.ExtList(groupBit);
        *list = vq::DefaultExtList(groupBit, false);
        // The index is rebuilt from the restored defaults with nothing removed, so anything
        // applied to this group before its StartGroup goes away with the old list.
        Table& table = TableOf(groupBit);
        table.removed.assign(list->size(), false);
        table.position.clear();
        for (std::size_t i = 0; i < list->size(); ++i)
            table.position.emplace((*list)[i].ext, i);
    }

    // One hash lookup per entry, so n entries cost linear time overall instead of a list walk
    // each.
    void Apply(int groupBit, std::uint8_t state, std::string_view text) {
        CVQCustomArray* list = m_settings.ExtList(groupBit);
        // An unknown group or a state above 2 is ignored; the entry itself has already been
        // consumed from the file.
        if (!list || state > 2)
            return;
        Table& table = TableOf(groupBit);
        // Entries are keyed by the extension as a list holds it (no dot, lower case).
        std::optional<CVQFileExt> entry = vq::MakeFileExt(text);
        // Falls back to the lowered text when MakeFileExt gives nothing, so a removal or state
        // change of such an entry can still find a listed extension.
        const std::string key = entry ? entry->ext : vq::ToLowerAscii(text);
        const auto it = table.position.find(key);
        // Removing erases the key as well, so a later entry for the same extension with state 0 or
        // 1 appends a fresh entry instead of reviving the slot that Finish will drop.
        if (state == 2) {
            if (it != table.position.end()) {
                table.removed[it->second] = true;
                table.position.erase(it);
            }
            return;
        }
        // An extension already listed only changes its enabled flag and keeps its place.
        if (it != table.position.end()) {
            (*list)[it->second].enabled = state;
            return;
        }
        // Text that MakeFileExt cannot turn into an entry is dropped when it would be a new one.
        if (!entry)
            return;
        entry->enabled = state;
        // The index is taken before push_back, when list->size() is exactly the new entry's slot.
        table.position.emplace(entry->ext, list->size());
        list->push_back(std::move(*entry));
        // removed grows with the list so every index of the list has a flag.
        table.removed.push_back(false);
    }

    // Drops the removed entries (also when the section ended early).
    void Finish() {
        // A stable in-place compaction in one pass per used group: [a, b, c] with b removed
        // becomes [a, c].
        for (std::size_t g = 0; g < vq::kFileGroupCount; ++g) {
            Table& table = m_tables[g];
            if (!table.used)
                continue;
            CVQCustomArray& list = m_settings.fileExt[g];
            std::size_t kept = 0;
            for (std::size_t i = 0; i < list.size(); ++i) {
                if (i < table.removed.size() && table.removed[i])
                    continue;
                if (kept != i)
                    list[kept] = std::move(list[i]);
                ++kept;
            }
            list.resize(kept);
            // Resetting the table marks it unused, so calling Finish again leaves the lists as
            // they are.
            table = Table{};
        }
    }

private:
    struct Table {
        bool used = false;
        std::unordered_map<std::string, std::size_t> position;
        std::vector<bool> removed;
    };

    // Built on first use for a group, with lower-case keys to match the keys Apply looks up; this
    // covers an entry whose bit names a group that StartGroup has not reached yet.
    Table& TableOf(int groupBit) {
        Table& table = m_tables[static_cast<std::size_t>(vq::FileGroupIndex(groupBit))];
        if (!table.used) {
            table.used = true;
            const CVQCustomArray& list = *m_settings.ExtList(groupBit);
            table.removed.assign(list.size(), false);
            for (std::size_t i = 0; i < list.size(); ++i)
                table.position.emplace(vq::ToLowerAscii(list[i].ext), i);
        }
        return table;
    }

    CVQPrjSettings& m_settings;
    // One table per file group, indexed by FileGroupIndex.
    std::array<Table, vq::kFileGroupCount> m_tables;
};

// The NUL separators keep the field boundaries: server "ab" with directory "c" and server "a" with
// directory "bc" give different keys; include and protocol lead as decimal numbers ended by
// commas.
std::string FilterKey(const CVQUrl& filter) {
    std::string key = std::to_string(filter.include) + ',' + std::to_string(filter.protocol) + ',';
    key += filter.server;
    key += '\0';
    key += filter.directory;
    key += '\0';
    key += filter.file;
    return key;
}

// --- Writing ---------------------------------------------------------------------------------

void WriteMainBlock(CVQArchiveWriter& out, const CVQPrjSettings& s, std::string_view projectDir) {
    // Only the first start URL lives here; the whole list follows in the settings tail, and both
    // WriteArchive and ReadArchive derive the address prefix from this first one.
    out.String(s.startUrl.empty() ? std::string_view() : std::string_view(s.startUrl.front()));
    out.String(s.userId);
    out.String(s.password);
    // Stored relative (".\" and below) when inside the file's directory, absolute otherwise;
    // ReadArchive resolves it back.
    out.String(vq::RelativeSaveDirectory(s.projectDir, projectDir));
    out.String(s.title);
    // The order and widths must match ReadMainBlock exactly: five strings, eight DWORDs, a double,
    // then twenty DWORDs, and every Int here is read back as a DWORD.
    out.Int(s.threads);
    out.Int(s.fileTypes);
    out.Int(s.offsite);
    out.Int(s.limDs);
    // Only whole megabytes fit here; the exact byte count is written as a double in the second
    // settings block.
    out.Dword(WholeMegabytes(s.maxDs));
    out.Int(s.limFq);
    out.Dword(s.maxFq);
    out.Int(s.limMaxFs);
    out.Double(s.maxMaxFs);
    out.Int(s.limTime);
    out.Dword(s.maxTime);
    out.Int(s.trUpdate);
    out.Int(s.reserved);
    out.Int(s.trHtml);
    out.Int(s.trInit);
    out.Int(s.downloadMethod);
    out.Int(s.dirStr);
    out.Int(s.uMethod);
    out.Int(s.updLinks);
    out.Int(s.timeout);
    out.Int(s.retries);
    out.Int(s.trExtBr);
    // A maxL of 0 is stored as 0xFFFF in the high half; ApplyMainBlock passes that half through
    // LevelFromStored.
    out.Dword(Pack(s.limL, s.maxL == 0 ? 0xFFFF : s.maxL));
    out.Dword(Pack(s.limOl, s.maxOl == 0 ? 0xFFFF : s.maxOl));
    out.Dword(Pack(s.down, s.protocol));
    out.Dword(Low16(s.runState));
    out.Dword(Pack(s.detPrev, s.keepHtml));
    out.Dword(Pack(s.agentType, s.agentVersion));
    // The clamp keeps the count inside the 16-bit half; the exact value goes into the trailing
    // section.
    out.Dword(Pack(s.trLimitF, std::clamp(s.trMaxF, 0, kMaxTreeFilesWord)));
}

void WriteTree(CVQArchiveWriter& out, const CVQDocTree& tree, std::string_view projectDir,
               std::string_view prefix, const CVQNodeNumbers& numbers) {
    // The count comes from the numbering, so it must agree with the number of records the
    // pre-order walk below writes.
    out.Dword(static_cast<std::uint32_t>(numbers.Count()));
    CVQDocNode* root = tree.Root();
    std::string scratch; // one text for every node's relative forms: no allocation per node
    for (CVQDocNode* n = root; n; n = CVQDocTree::NextPreOrder(n, root)) {
        // The root record always says kNodeRoot whatever its own kind, and only that kind leaves
        // out path, address, group word and status; ReadTree makes the first record the root.
        const int kind = n == root ? static_cast<int>(kNodeRoot) : static_cast<int>(n->kind);
        out.Int(kind);
        out.Text(n->Title());
        if (kind != kNodeRoot) {
            // scratch is overwritten by each call, so it has to be written out before the next
            // one.
            vq::RelativeLocalPath(n->LocalPath(), projectDir, scratch);
            out.Text(scratch);
            vq::RelativeAddress(n->Address(), prefix, scratch);
            out.Text(scratch);
            // Content class in the high half, group in the low; ReadTree caps the class at 255 and
            // takes the group as 16 bits.
            out.Dword(static_cast<std::uint32_t>(n->contentClass) << 16 | n->group);
            out.Int(n->status);
        }
        // Five links by pre-order number: own, prev, next, parent and first child; ReadTree takes
        // only own and parent and rebuilds the rest.
        out.Dword(numbers.Of(n));
        out.Dword(numbers.Of(n->prev));
        out.Dword(numbers.Of(n->next));
        out.Dword(numbers.Of(n->parent));
        out.Dword(numbers.Of(n->firstChild));
    }
}

void WriteSettingsSecond(CVQArchiveWriter& out, const CVQPrjSettings& s) {
    // The exact download size limit; the main block holds it only in whole megabytes.
    out.Double(s.maxDs);
    out.Int(s.limMinFs);
    out.Double(s.maxMinFs);
    // The first of the reserved DWORDs; the other nine are written as zero and skipped by the
    // reader.
    out.Dword(kSealMark);
    for (std::size_t i = 1; i < kReservedDwords; ++i)
        out.Dword(0);
    // List g is written under group bit kFileGroupOrder[g], and the reader walks kFileGroupOrder
    // in the same order.
    for (std::size_t g = 0; g < vq::kFileGroupCount; ++g)
        WriteExtensionDelta(out, vq::kFileGroupOrder[g], s.fileExt[g]);
    // Filters go out in list order; the reader normalises each one and drops any that duplicate a
    // filter it already holds.
    out.Dword(static_cast<std::uint32_t>(s.urlFilter.size()));
    for (const CVQUrl& filter : s.urlFilter) {
        out.Int(filter.include);
        out.Int(filter.protocol);
        out.String(filter.server);
        out.String(filter.directory);
        out.String(filter.file);
    }
}

void WriteSettingsTail(CVQArchiveWriter& out, const CVQPrjSettings& s) {
    out.String(s.defFName);
    // Size limits per entry, in fileExt array order and without extension names: the reader
    // matches them by index to the lists as the delta section rebuilt them.
    for (const CVQCustomArray& list : s.fileExt) {
        out.Dword(static_cast<std::uint32_t>(list.size()));
        for (const CVQFileExt& entry : list) {
            out.Byte(static_cast<std::uint8_t>(entry.limitMin));
            out.Double(entry.minSize);
            out.Byte(entry.limitMax);
            out.Double(entry.maxSize);
        }
    }
    out.Int(s.singleUrl);
    out.Dword(static_cast<std::uint32_t>(s.startUrl.size()));
    for (const std::string& url : s.startUrl)
        out.String(url);
    // These groups of ints line up one to one with the field lists of ReadLaterSections, which
    // reads them in this same order.
    for (int v : {s.report, s.renameHtml, s.pageBreak, s.htmlLogin, s.htmlForms})
        out.Int(v);
    for (int v : {s.encryptProjectFiles, s.encryptDownloadedFiles, s.fastParse, s.keepLogFile,
                  s.keepQuery, s.downldPause, s.imageAlways})
        out.Int(v);
    out.String(s.refererUrl);
    for (int v : {s.delOutdated, s.autoSynchPr, s.copyPrTo})
        out.Int(v);
    out.String(s.copyPrDirName);
    for (int v : {s.copyProject, s.copyDownload, s.exportSpare})
        out.Int(v);
    out.String(s.copyPrZipPassword);
    out.Int(s.fileTypeMask);
    out.String(s.storageName);
    // One byte, read back into the char readerDrive.
    out.Byte(static_cast<std::uint8_t>(s.readerDrive));
    for (int v : {s.scaleLevel, s.prevScaleLevel, s.scaleImages})
        out.Int(v);
    for (int v : {s.checkCache, s.renamedFiles, s.nonHtmlAlways})
        out.Int(v);
    // The leading 0 fills a slot that the reader reads into a scratch int and throws away.
    for (int v :
         {0, s.htmlParser, s.analyzeJavaScript, s.processDhtmlEvents, s.replaceScriptedLinks})
        out.Int(v);
    out.Int(s.convertWhenDwnld);
    // Read back into trStruct.
    out.Int(1); // the view is always stored as the site structure
    out.Int(s.trOnlyD);
    out.Int(s.customErrorPage);
    out.Int(s.retainFileNames);
    out.Byte(static_cast<std::uint8_t>(s.delimiter));
    for (int v : {s.nodeExportInfo, s.exportAfterDownload, s.convertFlashLinks, s.trPrExtBr})
        out.Int(v);
    out.String(s.appAddress);
    out.String(s.appSyncId);
}

// The entity tags of the stored files, only when some node has one: a file without them is
// byte for byte what earlier versions write, and their readers stop before the section.
void WriteEntityTags(CVQArchiveWriter& out, const CVQDocTree& tree, const CVQNodeNumbers& numbers) {
    // Pairs of pre-order number and tag; the views are used only before this function returns.
    std::vector<std::pair<std::uint32_t, std::string_view>> tags;
    tree.EntityTags().ForEach([&](std::uint32_t id, std::string_view tag) {
        // Ids the numbering does not know are skipped, so every written number names a written
        // node record.
        if (const std::uint32_t number = numbers.OfId(id); number != kNoIndex)
            tags.emplace_back(number, tag);
    });
    if (tags.empty())
        return;
    // Sorting by number makes the section independent of the order ForEach visits tags, so the
    // same tree gives the same bytes.
    std::sort(tags.begin(), tags.end());
    out.Dword(kEntityTagsMark);
    out.Dword(static_cast<std::uint32_t>(tags.size()));
    for (const auto& [number, tag] : tags) {
        out.Dword(number);
        out.String(tag);
    }
}

void WriteArchive(CVQArchiveWriter& out, const CVQPrjSettings& s, const CVQDocTree& tree,
                  std::string_view projectDir) {
    // Empty when the first start URL has no protocol, in which case every address is written as it
    // stands.
    const std::string prefix =
        vq::AddressPrefix(s.startUrl.empty() ? std::string_view() : s.startUrl.front());
    // One numbering serves the tree records, both later passes and the entity tags, so all of them
    // refer to the same positions.
    const CVQNodeNumbers numbers(tree);
    const std::uint32_t count = static_cast<std::uint32_t>(numbers.Count());
    CVQDocNode* root = tree.Root();

    out.String(CVQProjectFile::kHeader);
    WriteMainBlock(out, s, projectDir);
    WriteTree(out, tree, projectDir, prefix, numbers);
    WriteSettingsSecond(out, s);

    // Pass 2: own number, level and size of each node, in the same pre-order as the tree records.
    out.Dword(count);
    for (CVQDocNode* n = root; n; n = CVQDocTree::NextPreOrder(n, root)) {
        out.Dword(numbers.Of(n));
        out.Int(n->level);
        out.Dword(n->size);
    }
    out.String(s.agentText);
    out.String(vq::RelativeSaveDirectory(s.downloadDirInUse, projectDir));
    // Pass 3: own number, directory position and a word of selection (high half) and reason (low
    // half).
    out.Dword(count);
    for (CVQDocNode* n = root; n; n = CVQDocTree::NextPreOrder(n, root)) {
        out.Dword(numbers.Of(n));
        out.Int(n->dirPosition);
        // The reason is cut to 16 bits; small negatives wrap and the reader maps 65521 to 65535
        // back to -15 to -1.
        out.Dword(static_cast<std::uint32_t>(n->selection) << 16 | Low16(n->reason));
    }
    WriteSettingsTail(out, s);
    // Trailing section, which readers that stop after the tail ignore: the exact number of files
    // the tree shows (the main block's 16-bit field cannot hold it above 65535) and the limit
    // flag beside it (lost there when both are 0, as the main block skips a DWORD of 0).
    out.Int(s.trMaxF);
    out.Int(s.trLimitF);
    // Then the server's rules, which older files lack.
    for (int v : {s.robots, s.hostCap, s.retryWaitMax})
        out.Int(v);
    // Last, because its reader stops quietly when the mark does not match.
    WriteEntityTags(out, tree, numbers);
}

// --- Reading ---------------------------------------------------------------------------------

// What a reading learnt beside the settings and the tree.
struct CVQReadNotes {
    bool sealed = false;   // the second settings block says that the file ends in a seal
    bool repaired = false; // something was cut, out of range or over a limit and defaulted
};

// Raw DWORDs as they stand in the file; ApplyMainBlock checks them and splits the packed halves.
struct MainBlock {
    std::string firstUrl, userId, password, projectDir, title;
    std::uint32_t threads = 0, fileTypes = 0, offsite = 0, limDs = 0, maxDsMb = 0, limFq = 0,
                  maxFq = 0, limMaxFs = 0;
    double maxMaxFs = 0;
    std::uint32_t limTime = 0, maxTime = 0, trUpdate = 0, reserved = 0, trHtml = 0, trInit = 0,
                  downloadMethod = 0, dirStr = 0, uMethod = 0, updLinks = 0, timeout = 0,
                  retries = 0, trExtBr = 0, levels = 0, offsiteLevels = 0, downProtocol = 0,
                  runState = 0, preview = 0, agent = 0, treeFiles = 0;
};

// No read is checked on its own: the reader's Failed state is tested once at the end, so a block
// cut anywhere gives one failure and ReadArchive reports ReadError.
bool ReadMainBlock(CVQArchiveReader& in, MainBlock& m) {
    for (std::string* text : {&m.firstUrl, &m.userId, &m.password, &m.projectDir, &m.title})
        in.String(*text);
    for (std::uint32_t* v : {&m.threads, &m.fileTypes, &m.offsite, &m.limDs, &m.maxDsMb, &m.limFq,
                             &m.maxFq, &m.limMaxFs})
        in.Dword(*v);
    in.Double(m.maxMaxFs);
    for (std::uint32_t* v :
         {&m.limTime,      &m.maxTime,        &m.trUpdate, &m.reserved, &m.trHtml,
          &m.trInit,       &m.downloadMethod, &m.dirStr,   &m.uMethod,  &m.updLinks,
          &m.timeout,      &m.retries,        &m.trExtBr,  &m.levels,   &m.offsiteLevels,
          &m.downProtocol, &m.runState,       &m.preview,  &m.agent,    &m.treeFiles})
        in.Dword(*v);
    return !in.Failed();
}

int AsInt(std::uint32_t v) {
    // The conversion is modular, so 0xFFFFFFFF becomes -1 and the checks that follow see negative
    // values as negative.
    return static_cast<int>(v);
}

// False when a value that is checked had to be left at its default.
bool ApplyMainBlock(const MainBlock& m, CVQPrjSettings& s) {
    // Only threads, timeout, retries and runState feed taken; other values that fail their checks
    // keep their defaults without marking the file repaired.
    bool taken = true;
    const auto take = [&taken](bool valid) {
        taken = taken && valid;
        return valid;
    };
    // The first URL alone for now; the settings tail replaces it with the full list when that list
    // is present and not empty.
    s.startUrl = {m.firstUrl};
    s.userId = m.userId;
    s.password = m.password;
    s.projectDir = m.projectDir;
    s.title = m.title;
    // More workers than the engine has slots would exhaust the machine; keep the default.
    if (take(m.threads >= 1 && m.threads <= 100))
        s.threads = AsInt(m.threads);
    s.fileTypes = AsInt(m.fileTypes);
    s.offsite = AsInt(m.offsite);
    s.limDs = AsInt(m.limDs);
    // 0 and 1 megabytes leave maxDs as it was; the exact value in the second settings block
    // overrides it anyway.
    if (m.maxDsMb != 0 && m.maxDsMb != 1)
        s.maxDs = m.maxDsMb * vq::kBytesPerMb;
    s.limFq = AsInt(m.limFq);
    s.maxFq = m.maxFq;
    s.limMaxFs = AsInt(m.limMaxFs);
    if (IsValidSize(m.maxMaxFs))
        s.maxMaxFs = m.maxMaxFs;
    s.limTime = AsInt(m.limTime);
    s.maxTime = m.maxTime;
    s.trUpdate = vq::TreeUpdateFromStored(AsInt(m.trUpdate));
    s.reserved = AsInt(m.reserved);
    s.trHtml = AsInt(m.trHtml);
    s.trInit = AsInt(m.trInit);
    s.downloadMethod = AsInt(m.downloadMethod);
    s.dirStr = AsInt(m.dirStr);
    s.uMethod = AsInt(m.uMethod);
    s.updLinks = AsInt(m.updLinks);
    if (take(vq::IsValidTimeout(AsInt(m.timeout))))
        s.timeout = AsInt(m.timeout);
    if (take(vq::IsValidRetries(AsInt(m.retries))))
        s.retries = AsInt(m.retries);
    if (vq::IsValidFlag(AsInt(m.trExtBr)))
        s.trExtBr = AsInt(m.trExtBr);
    // A DWORD of 0 leaves both the level flag and the level limit at their defaults.
    if (m.levels != 0) {
        s.limL = AsInt(m.levels & 0xFFFF);
        s.maxL = vq::LevelFromStored(m.levels >> 16);
    }
    if (m.offsiteLevels != 0) {
        s.limOl = AsInt(m.offsiteLevels & 0xFFFF);
        s.maxOl = vq::LevelFromStored(m.offsiteLevels >> 16);
    }
    if (vq::IsValidFlag(m.downProtocol & 0xFFFF))
        s.down = AsInt(m.downProtocol & 0xFFFF);
    // The protocol half is not checked here; ProtocolFromStored decides what it becomes.
    s.protocol = vq::ProtocolFromStored(m.downProtocol >> 16);
    if (take(vq::IsValidRunState(m.runState & 0xFFFF)))
        s.runState = AsInt(m.runState & 0xFFFF);
    if (vq::IsValidFlag(m.preview & 0xFFFF))
        s.detPrev = AsInt(m.preview & 0xFFFF);
    if (vq::IsValidFlag(m.preview >> 16))
        s.keepHtml = AsInt(m.preview >> 16);
    // The agent type is checked first; the version half is taken only for types 2 to 4 and
    // otherwise left as it was.
    const int agentType = AsInt(m.agent & 0xFFFF);
    if (vq::IsValidAgentType(agentType)) {
        s.agentType = agentType;
        if (agentType >= 2 && agentType <= 4)
            s.agentVersion = AsInt(m.agent >> 16);
    }
    // A DWORD of 0 leaves both; the 16-bit count taken here is replaced by the exact one when the
    // trailing section is present.
    if (m.treeFiles != 0) {
        if (vq::IsValidFlag(m.treeFiles & 0xFFFF))
            s.trLimitF = AsInt(m.treeFiles & 0xFFFF);
        s.trMaxF = AsInt(m.treeFiles >> 16);
    }
    // The default for a file cut before section 6, which holds the directory actually in use.
    s.downloadDirInUse = s.projectDir;
    return taken;
}

// Example: the first record becomes the root whatever it stores; a later stored kNodeRoot becomes
// a page; any value other than page or root becomes a file.
int NodeKind(std::uint32_t stored, bool isRoot) {
    if (isRoot)
        return kNodeRoot;
    if (stored == kNodePage || stored == kNodeRoot)
        return kNodePage;
    return kNodeFile;
}

// Reads the node records; false when the section is damaged or cut.
bool ReadTree(CVQArchiveReader& in, std::string_view projectDir, std::string_view prefix,
              CVQDocTree& tree, std::vector<CVQDocNode*>& positions, CVQReadNotes& notes) {
    // The count is not used to allocate: records are read one by one and nodes stop being kept at
    // kMaxNodes.
    std::uint32_t count = 0;
    if (!in.Dword(count))
        return false;
    std::vector<std::unique_ptr<CVQDocNode>> nodes;
    std::vector<std::uint32_t> own;
    std::vector<std::uint32_t> parents;
    std::string title;
    std::string path;
    std::string address;
    // title, path and address are reused across records to save allocations.
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t kind = 0;
        std::uint32_t groupWord = 0;
        std::uint32_t status = 0;
        std::uint32_t links[5] = {};
        path.clear();
        address.clear();
        if (!in.Dword(kind) || !in.Text(title, kMaxTitle))
            return false;
        // The stored kind decides the record's layout, as in WriteTree: a record stored as
        // kNodeRoot has only title and links, wherever it stands.
        if (kind != kNodeRoot &&
            (!in.Text(path) || !in.Text(address) || !in.Dword(groupWord) || !in.Dword(status)))
            return false;
        for (std::uint32_t& link : links)
            if (!in.Dword(link))
                return false;
        // The record has been consumed in full, so later sections stay aligned; only the node is
        // dropped and the file marked repaired.
        if (nodes.size() >= CVQDocTree::kMaxNodes) {
            notes.repaired = true;
            continue;
        }
        // The stored relative address and path are resolved against the prefix and the project
        // directory here.
        auto node = std::make_unique<CVQDocNode>(NodeKind(kind, nodes.empty()), title,
                                                 vq::ResolveAddress(address, prefix),
                                                 vq::ResolveLocalPath(path, projectDir));
        node->group = static_cast<std::uint16_t>(groupWord & 0xFFFF);
        node->contentClass =
            static_cast<std::uint8_t>(std::min<std::uint32_t>(groupWord >> 16, 255));
        // A status past kStatusFiltered is reset to kStatusToAnalyze.
        if (status > static_cast<std::uint32_t>(kStatusFiltered)) {
            status = kStatusToAnalyze;
            notes.repaired = true;
        }
        node->status = static_cast<int>(status);
        nodes.push_back(std::move(node));
        // Only the own and parent numbers are kept; LinkFromFile rebuilds the tree from them and
        // returns the kept nodes by file position.
        own.push_back(links[0]);
        parents.push_back(links[3]);
    }
    positions = tree.LinkFromFile(nodes, own, parents);
    return true;
}

// Null for a position past the end, so passes and tags for nodes that were dropped are skipped.
CVQDocNode* At(const std::vector<CVQDocNode*>& positions, std::uint32_t i) {
    return i < positions.size() ? positions[i] : nullptr;
}

// A later tree pass: a count, then (own index, value, value) per node, applied by position in
// file order to the nodes that were kept.
template <typename Apply>
bool ReadNodePass(CVQArchiveReader& in, const std::vector<CVQDocNode*>& positions, Apply apply) {
    // n is taken as stored; records beyond the kept nodes are read and ignored.
    std::uint32_t n = 0;
    if (!in.Dword(n))
        return false;
    for (std::uint32_t i = 0; i < n; ++i) {
        std::uint32_t own = 0;
        std::uint32_t first = 0;
        std::uint32_t second = 0;
        // The own number is read but not used: the record's place in the pass decides its node.
        if (!in.Dword(own) || !in.Dword(first) || !in.Dword(second))
            return false;
        if (CVQDocNode* node = At(positions, i))
            apply(*node, first, second);
    }
    return true;
}

// Sections 4 to 8 and the trailing section: a file that ends inside them keeps the defaults of
// everything not yet read.
void ReadServerRules(CVQArchiveReader& in, CVQPrjSettings& s) {
    // Each value is read and checked on its own; a missing or out-of-range one keeps what s
    // already holds, which for robots is the 0 set by ReadArchive.
    int v = 0;
    if (in.Int(v) && vq::IsValidFlag(v))
        s.robots = v;
    if (in.Int(v) && v >= 0 && v <= 100)
        s.hostCap = v;
    if (in.Int(v) && v >= 0 && v <= 3600)
        s.retryWaitMax = v;
}

// The entity tags by node position in file order; a tag that is not usable (too long, a line
// break) is dropped, so that it never reaches a request.
void ReadEntityTags(CVQArchiveReader& in, CVQDocTree& tree,
                    const std::vector<CVQDocNode*>& positions) {
    std::uint32_t mark = 0;
    std::uint32_t n = 0;
    // Another mark, or no more data, ends the reading with no tags, so whatever another version
    // puts after the rules is not read as tags.
    if (!in.Dword(mark) || mark != kEntityTagsMark || !in.Dword(n))
        return;
    std::string tag;
    for (std::uint32_t i = 0; i < n; ++i) {
        std::uint32_t position = 0;
        // A list cut short keeps the tags already set.
        if (!in.Dword(position) || !in.String(tag))
            return;
        if (CVQDocNode* node = At(positions, position))
            tree.SetEntityTag(node, tag);
    }
}

// False when the file ends or is damaged before the end of the settings tail (what follows it is
// optional).
bool ReadLaterSections(CVQArchiveReader& in, CVQPrjSettings& s, CVQDocTree& tree,
                       const std::vector<CVQDocNode*>& positions, CVQReadNotes& notes) {
    double value = 0;
    std::uint32_t n = 0;
    int v = 0;

    // 4. Settings, second block.
    if (!in.Double(value))
        return false;
    // An invalid size keeps the current value while the read position still moves on.
    if (IsValidSize(value))
        s.maxDs = value;
    if (!in.Int(s.limMinFs) || !in.Double(value))
        return false;
    if (IsValidSize(value))
        s.maxMinFs = value;
    std::uint32_t seal = 0;
    if (!in.Dword(seal))
        return false;
    // Recorded here and used by Checked once the whole file has been read.
    notes.sealed = seal == kSealMark;
    // The other nine reserved DWORDs are skipped unread.
    if (!in.Skip((kReservedDwords - 1) * 4))
        return false;
    {
        // This scope ends before the URL filters, so the destructor's Finish runs there, on an
        // early return as well.
        ExtensionDeltaReader deltas(s);
        for (int groupBit : vq::kFileGroupOrder) {
            if (!in.Dword(n))
                return false;
            deltas.StartGroup(groupBit);
            std::string ext;
            for (std::uint32_t i = 0; i < n; ++i) {
                std::uint32_t bit = 0;
                std::uint8_t state = 0;
                if (!in.Dword(bit) || !in.Byte(state) || !in.String(ext))
                    return false;
                // An entry with an unknown group bit is consumed and dropped.
                if (vq::FileGroupIndex(static_cast<int>(bit)) >= 0)
                    deltas.Apply(static_cast<int>(bit), state, ext);
            }
        }
    }
    if (!in.Dword(n))
        return false;
    {
        // Seeded with the filters already in the settings, so neither they nor a repeated filter
        // in the file are added twice; new ones keep file order.
        std::unordered_set<std::string> present;
        for (const CVQUrl& filter : s.urlFilter)
            present.insert(FilterKey(filter));
        for (std::uint32_t i = 0; i < n; ++i) {
            CVQUrl filter;
            if (!in.Int(filter.include) || !in.Int(filter.protocol) || !in.String(filter.server) ||
                !in.String(filter.directory) || !in.String(filter.file))
                return false;
            // A pattern as a user wrote it is kept in the form the matcher reads.
            vq::NormalizeUrlFilter(filter);
            if (present.insert(FilterKey(filter)).second)
                s.urlFilter.push_back(std::move(filter));
        }
    }

    // 5. Tree pass 2: level and size, by position in file order.
    const bool pass2 =
        ReadNodePass(in, positions, [](CVQDocNode& node, std::uint32_t level, std::uint32_t size) {
            // The cast is modular: a stored 0xFFFFFFFF becomes a level of -1.
            node.level = static_cast<int>(level);
            node.size = size;
        });
    if (!pass2)
        return false;

    // 6. Agent text and the download directory in use.
    if (!in.String(s.agentText) || !in.String(s.downloadDirInUse))
        return false;

    // 7. Tree pass 3: directory position, selection and reason.
    const bool pass3 = ReadNodePass(
        in, positions, [](CVQDocNode& node, std::uint32_t position, std::uint32_t flags) {
            node.dirPosition = static_cast<int>(position);
            node.selection = static_cast<std::uint16_t>(flags >> 16);
            const int reason = static_cast<int>(flags & 0xFFFF);
            // 16-bit reasons 65521 to 65535 read back as -15 to -1, undoing Low16 for small
            // negatives: -1 was written as 65535 and comes back as -1, while 65520 stays positive.
            node.reason = reason >= 65521 ? reason - 65536 : reason;
        });
    if (!pass3)
        return false;

    // 8. Settings tail.
    if (!in.String(s.defFName))
        return false;
    // Sizes are matched to the rebuilt lists by index; entries beyond a list's length are read and
    // ignored, and list entries past the stored count keep their sizes.
    for (CVQCustomArray& list : s.fileExt) {
        if (!in.Dword(n))
            return false;
        for (std::uint32_t i = 0; i < n; ++i) {
            std::uint8_t limitMin = 0;
            std::uint8_t limitMax = 0;
            double minSize = 0;
            double maxSize = 0;
            if (!in.Byte(limitMin) || !in.Double(minSize) || !in.Byte(limitMax) ||
                !in.Double(maxSize))
                return false;
            if (i >= list.size())
                continue;
            list[i].limitMin = limitMin;
            list[i].limitMax = limitMax;
            if (IsValidSize(minSize))
                list[i].minSize = minSize;
            if (IsValidSize(maxSize))
                list[i].maxSize = maxSize;
        }
    }
    if (!in.Int(s.singleUrl) || !in.Dword(n))
        return false;
    {
        std::vector<std::string> urls;
        std::string url;
        for (std::uint32_t i = 0; i < n; ++i) {
            if (!in.String(url))
                return false;
            // At most kMaxStartUrls are kept, but all n are read so the position stays right.
            if (urls.size() < CVQPrjSettings::kMaxStartUrls)
                urls.push_back(url);
        }
        // An empty list keeps the first URL from the main block.
        if (!urls.empty())
            s.startUrl = std::move(urls);
    }
    for (int* field : {&s.report, &s.renameHtml, &s.pageBreak, &s.htmlLogin, &s.htmlForms,
                       &s.encryptProjectFiles, &s.encryptDownloadedFiles, &s.fastParse,
                       &s.keepLogFile, &s.keepQuery, &s.downldPause, &s.imageAlways})
        if (!in.Int(*field))
            return false;
    if (!in.String(s.refererUrl))
        return false;
    for (int* field : {&s.delOutdated, &s.autoSynchPr, &s.copyPrTo})
        if (!in.Int(*field))
            return false;
    if (!in.String(s.copyPrDirName))
        return false;
    for (int* field : {&s.copyProject, &s.copyDownload, &s.exportSpare})
        if (!in.Int(*field))
            return false;
    if (!in.String(s.copyPrZipPassword) || !in.Int(s.fileTypeMask) || !in.String(s.storageName))
        return false;
    std::uint8_t byte = 0;
    if (!in.Byte(byte))
        return false;
    s.readerDrive = static_cast<char>(byte);
    // v takes the placeholder 0 that WriteSettingsTail puts before htmlParser.
    for (int* field : {&s.scaleLevel, &s.prevScaleLevel, &s.scaleImages, &s.checkCache,
                       &s.renamedFiles, &s.nonHtmlAlways, &v, &s.htmlParser, &s.analyzeJavaScript,
                       &s.processDhtmlEvents, &s.replaceScriptedLinks, &s.convertWhenDwnld,
                       &s.trStruct, &s.trOnlyD, &s.customErrorPage, &s.retainFileNames})
        if (!in.Int(*field))
            return false;
    if (!in.Byte(byte))
        return false;
    s.delimiter = static_cast<char>(byte);
    for (int* field :
         {&s.nodeExportInfo, &s.exportAfterDownload, &s.convertFlashLinks, &s.trPrExtBr})
        if (!in.Int(*field))
            return false;
    if (!in.String(s.appAddress) || !in.String(s.appSyncId))
        return false;

    // The trailing section with the exact VQ_TR_MAX_F and VQ_TR_LIMIT_F.
    if (!in.Int(v))
        return true;
    // Only counts from 0 to kMaxTreeFiles replace the 16-bit count from the main block.
    if (v >= 0 && v <= kMaxTreeFiles)
        s.trMaxF = v;
    if (in.Int(v) && vq::IsValidFlag(v))
        s.trLimitF = v;
    // Both sections are optional and each stops quietly where the data ends.
    ReadServerRules(in, s);
    ReadEntityTags(in, tree, positions);
    return true;
}

VQFileResult ReadArchive(CVQArchiveReader& in, std::string_view projectDir, CVQPrjSettings& s,
                         CVQDocTree& tree, CVQReadNotes& notes) {
    std::string header;
    // A different header means another kind of file, reported as NotProject instead of ReadError.
    if (!in.String(header) || header != CVQProjectFile::kHeader)
        return VQFileResult::NotProject;
    MainBlock main;
    if (!ReadMainBlock(in, main))
        return VQFileResult::ReadError;
    // Values that failed their checks were left at their defaults; the read goes on but is marked
    // repaired.
    if (!ApplyMainBlock(main, s))
        notes.repaired = true;
    std::vector<CVQDocNode*> positions;
    // A count or length in a damaged file that asks for too much memory gives ReadError here
    // instead of an exception to the caller.
    try {
        if (!ReadTree(in, projectDir, vq::AddressPrefix(main.firstUrl), tree, positions, notes))
            return VQFileResult::ReadError;
        // A file with no node records, or none kept, still gets a root, titled from the project
        // title.
        if (!tree.Root())
            tree.CreateRoot(std::string_view(s.title).substr(0, kMaxTitle));
        // A file written before the server's rules were settings copied without them: robots.txt
        // stays unread for it, as it was.
        s.robots = 0;
        // Damage after the tree is a repair, not an error: the settings and nodes read so far are
        // kept.
        if (!ReadLaterSections(in, s, tree, positions, notes))
            notes.repaired = true;
    } catch (const std::bad_alloc&) {
        return VQFileResult::ReadError;
    }
    // Turns the relative forms written by WriteMainBlock and section 6 back into absolute ones,
    // also after a repaired read.
    s.projectDir = vq::ResolveSaveDirectory(s.projectDir, projectDir);
    s.downloadDirInUse = vq::ResolveSaveDirectory(s.downloadDirInUse, projectDir);
    return VQFileResult::Ok;
}

std::string DirectoryOf(const std::string& path) {
    std::error_code ec;
    // Made absolute so that a bare file name such as "site.prj" still has the current directory as
    // its parent; on failure the path is used as given.
    fs::path absolute = fs::absolute(path, ec);
    if (ec)
        absolute = path;
    return vq::DirectoryWithSlash(absolute.parent_path().string());
}

std::string FirstBytes(const std::string& path, std::size_t n) {
    std::string bytes(n, '\0');
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    std::size_t got = 0;
    // Reads until n bytes, end of file or an error, retrying reads interrupted by a signal; the
    // result is then shorter than n.
    while (got < n) {
        const ssize_t r = ::read(fd, bytes.data() + got, n - got);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            break;
        got += static_cast<std::size_t>(r);
    }
    ::close(fd);
    bytes.resize(got);
    return bytes;
}

VQFileResult WriteError(int error) {
    // Both errors mean no space is left, for the disk or the user's quota.
    return error == ENOSPC || error == EDQUOT ? VQFileResult::DiskFull : VQFileResult::WriteError;
}

// A new file beside target, created with the user's file mode mask applied.
int CreateTempBeside(const std::string& target, std::string& temp) {
    // The temporary file lies in the target's own directory so that the rename stays within one
    // file system; from process 4242, "/p/site.prj" first tries "/p/.site.prj.4242.0".
    const fs::path path(target);
    // Built by appending: GCC's optimiser warns (-Wrestrict) on chains of string "+" here.
    std::string stem = path.has_parent_path() ? path.parent_path().string() + '/' : std::string();
    stem += '.';
    stem += path.filename().string();
    stem += '.';
    stem += std::to_string(::getpid());
    stem += '.';
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = stem;
        temp += std::to_string(attempt);
        // O_EXCL never opens a file that exists already; the 0666 mode is reduced by the umask at
        // creation.
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        // On EEXIST the next suffix is tried; any other failure returns -1 with errno for
        // WriteError, and after 100 taken names -1 is returned with errno still EEXIST.
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// Whether name is ".NAME.PID.N" of a save beside target by a process that no longer runs.
bool IsInterruptedSave(const std::string& name, const std::string& targetName) {
    // Example: for target "site.prj", ".site.prj.4242.0" is such a save when no process 4242 runs.
    const std::string stem = '.' + targetName + '.';
    if (!name.starts_with(stem))
        return false;
    const std::string_view rest = std::string_view(name).substr(stem.size());
    const std::size_t dot = rest.find('.');
    const auto digits = [](std::string_view text) {
        // At most ten digits keeps the text short for stol; the suffix is checked the same way but
        // not used.
        return !text.empty() && text.size() < 11 &&
               text.find_first_not_of("0123456789") == std::string_view::npos;
    };
    if (dot == std::string_view::npos || !digits(rest.substr(0, dot)) ||
        !digits(rest.substr(dot + 1)))
        return false;
    const long pid = std::stol(std::string(rest.substr(0, dot)));
    // Signal 0 sends nothing and only checks the process; only ESRCH counts as gone, so EPERM, a
    // process of another user, keeps the file.
    return pid > 0 && pid <= std::numeric_limits<pid_t>::max() &&
           ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

// The previous version as the backup: a second name for the old file when the file system
// allows one, else a copy. A backup that cannot be made does not fail the save.
void KeepBackup(const std::string& target, const std::string& backupPath) {
    std::error_code ec;
    // Nothing to keep on a first save; an empty backupPath turns backups off.
    if (backupPath.empty() || !fs::exists(target, ec))
        return;
    // create_hard_link fails on an existing name, so the old backup goes first.
    fs::remove(backupPath, ec);
    // The link shares the old file's data; the rename in Write then gives the target name a new
    // file, so the backup keeps the previous contents without a copy.
    fs::create_hard_link(target, backupPath, ec);
    if (ec)
        fs::copy_file(target, backupPath, fs::copy_options::overwrite_existing, ec);
}

// --- The seal --------------------------------------------------------------------------------

std::uint32_t LittleDword(const char* p) {
    // Example: bytes 01 02 03 04 give 0x04030201.
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = v << 8 | static_cast<unsigned char>(p[i]);
    return v;
}

void AppendDword(std::string& bytes, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        bytes += static_cast<char>(v >> (8 * i) & 0xFF);
}

void AppendSeal(std::string& bytes) {
    // The CRC covers every byte before the mark; the mark and the CRC itself are outside it.
    const std::uint32_t crc = vq::Crc32(bytes);
    AppendDword(bytes, kSealMark);
    AppendDword(bytes, crc);
}

// Reads at an explicit offset without moving the file position; false when the file ends before
// size bytes.
bool ReadAt(int fd, char* out, std::size_t size, std::uint64_t offset) {
    std::size_t got = 0;
    while (got < size) {
        const ssize_t r = ::pread(fd, out + got, size - got, static_cast<off_t>(offset + got));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return false;
        got += static_cast<std::size_t>(r);
    }
    return true;
}

// The seal of a file, its bytes read in pieces.
vq::VQSeal SealOfFile(int fd, std::uint64_t size) {
    char seal[kSealSize];
    // Fewer than eight bytes, or no mark at the end, is a file that was never sealed.
    if (size < kSealSize || !ReadAt(fd, seal, kSealSize, size - kSealSize) ||
        LittleDword(seal) != kSealMark)
        return vq::VQSeal::None;
    // 64 KiB pieces check a large file without loading it whole; the CRC is carried from piece to
    // piece through Crc32's second argument.
    std::vector<char> piece(1 << 16);
    std::uint32_t crc = 0;
    for (std::uint64_t at = 0; at < size - kSealSize;) {
        const std::size_t n =
            static_cast<std::size_t>(std::min<std::uint64_t>(piece.size(), size - kSealSize - at));
        // A read failure inside the sealed part counts as a broken seal.
        if (!ReadAt(fd, piece.data(), n, at))
            return vq::VQSeal::Broken;
        crc = vq::Crc32(std::string_view(piece.data(), n), crc);
        at += n;
    }
    return crc == LittleDword(seal + 4) ? vq::VQSeal::Good : vq::VQSeal::Broken;
}

// A file that ends in a seal must match it, and one whose settings say it was sealed must end in
// one: either fault is a file cut or changed since it was written, and it is damaged.
VQFileResult Checked(VQFileResult result, vq::VQSeal seal, const CVQReadNotes& notes,
                     bool* repaired) {
    // Cases: a broken seal is damage; a file whose settings say sealed but that ends without a
    // seal was cut; no flag and no seal is an unsealed file and passes.
    const bool damaged = seal == vq::VQSeal::Broken || (notes.sealed && seal != vq::VQSeal::Good);
    // Only an Ok result becomes ReadError; other results pass unchanged.
    if (result == VQFileResult::Ok && damaged)
        return VQFileResult::ReadError;
    // The repaired flag is reported for every result, failures included.
    if (repaired)
        *repaired = notes.repaired;
    return result;
}

} // namespace

// --- CVQProjectFile --------------------------------------------------------------------------

CVQProjectFile::CVQProjectFile(std::string path, std::string baseDir)
    : m_path(std::move(path)),
      m_baseDir(baseDir.empty() ? DirectoryOf(m_path) : vq::DirectoryWithSlash(baseDir)) {}

VQFileResult CVQProjectFile::Read(CVQPrjSettings& settings, CVQDocTree& tree,
                                  bool* repaired) const {
    const int fd = ::open(m_path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return VQFileResult::ReadError;
    struct stat info {};
    // Anything but a regular file, a directory for instance, is refused before reading.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return VQFileResult::ReadError;
    }
    VQFileResult result = VQFileResult::ReadError;
    const auto size = static_cast<std::uint64_t>(info.st_size);
    // The whole seal is checked before parsing, by reads at fixed offsets of the same descriptor.
    const vq::VQSeal seal = SealOfFile(fd, size);
    CVQReadNotes notes;
    try {
        // Memory failures while the reader is set up are caught here as well.
        CVQArchiveReader in(fd, size);
        result = ReadArchive(in, m_baseDir, settings, tree, notes);
    } catch (const std::bad_alloc&) {
        result = VQFileResult::ReadError;
    }
    ::close(fd);
    return Checked(result, seal, notes, repaired);
}

std::string CVQProjectFile::Bytes(const CVQPrjSettings& settings, const CVQDocTree& tree) const {
    // The caller must already hold the tree's lock; Save takes it.
    tree.Lock().AssertHeld();
    std::string bytes;
    // Room for a typical node record up front: a large tree then grows the text a few times.
    bytes.reserve(4096 + tree.NodeCount() * 256);
    CVQArchiveWriter out(&bytes);
    WriteArchive(out, settings, tree, m_baseDir);
    AppendSeal(bytes);
    return bytes;
}

VQFileResult CVQProjectFile::Write(std::string_view bytes, const std::string& backupPath) const {
    std::error_code ec;
    std::string target = m_path;
    // A symlink is resolved so that the file it points to is replaced and the link kept; if that
    // fails, the rename below replaces the link itself.
    if (fs::is_symlink(target, ec)) {
        const fs::path real = fs::canonical(target, ec);
        if (!ec)
            target = real.string();
    }
    std::string temp;
    const int fd = CreateTempBeside(target, temp);
    if (fd < 0)
        return WriteError(errno);

    int error = 0;
    CVQArchiveWriter out(fd);
    out.Bytes(bytes.data(), bytes.size());
    if (!out.Flush())
        error = out.Error();
    // fdatasync before the rename puts the data on disk before the name points to it, so a crash
    // cannot leave the project name on an empty or partial file.
    if (error == 0 && ::fdatasync(fd) != 0)
        error = errno;
    // An error reported only by close still fails the save, and the temporary file is removed.
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error != 0) {
        ::unlink(temp.c_str());
        return WriteError(error);
    }
    // The old file's permission bits carry over to its replacement; a new target keeps the umask's
    // mode; a failing chmod is ignored.
    struct stat old {};
    if (::stat(target.c_str(), &old) == 0)
        ::chmod(temp.c_str(), old.st_mode & 07777);
    // The backup is made while the target still names the old file.
    KeepBackup(target, backupPath);
    // rename replaces the target in one step, so a reader opens either the old or the new file,
    // never a mix.
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        // errno is saved before unlink can change it.
        error = errno;
        ::unlink(temp.c_str());
        return WriteError(error);
    }
    return VQFileResult::Ok;
}

void CVQProjectFile::RemoveInterruptedSaves(const std::string& path) {
    const fs::path target(path);
    const std::string name = target.filename().string();
    std::error_code ec;
    // A bare file name is looked up in the current directory.
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    // With the error code, a folder that cannot be listed gives an empty loop instead of an
    // exception.
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec))
        if (IsInterruptedSave(entry.path().filename().string(), name) &&
            entry.is_regular_file(ec) && !entry.is_symlink(ec))
            fs::remove(entry.path(), ec);
}

VQFileResult CVQProjectFile::Save(const CVQPrjSettings& settings, const CVQDocTree& tree,
                                  const std::string& backupPath) const {
    std::string bytes;
    try {
        // The lock is held only while bytes are built; the file is written after its release, so
        // users of the tree do not wait on the disk.
        std::lock_guard lock(tree.Lock());
        bytes = Bytes(settings, tree);
    } catch (const std::bad_alloc&) {
        return VQFileResult::WriteError;
    }
    return Write(bytes, backupPath);
}

bool CVQProjectFile::IsProjectFile(const std::string& path) {
    // The header is expected as one length byte followed by its characters.
    const std::string bytes = FirstBytes(path, kHeader.size() + 1);
    return bytes.size() == kHeader.size() + 1 &&
           static_cast<unsigned char>(bytes[0]) == kHeader.size() &&
           std::string_view(bytes).substr(1) == kHeader;
}

bool CVQProjectFile::IsEncrypted(const std::string& path) {
    // ZIP archives begin with these two bytes.
    return FirstBytes(path, 2) == "PK";
}

VQFileResult CVQProjectFile::ReadBytes(std::string_view bytes, std::string_view projectDir,
                                       CVQPrjSettings& settings, CVQDocTree& tree, bool* repaired) {
    // Same seal rules as Read, on bytes in memory.
    const vq::VQSeal seal = vq::SealOf(bytes);
    CVQReadNotes notes;
    CVQArchiveReader in(bytes);
    return Checked(ReadArchive(in, projectDir, settings, tree, notes), seal, notes, repaired);
}

std::string CVQProjectFile::WriteBytes(const CVQPrjSettings& settings, const CVQDocTree& tree,
                                       std::string_view projectDir) {
    std::string bytes;
    CVQArchiveWriter out(&bytes);
    // Takes the tree's lock itself, unlike Bytes.
    std::lock_guard lock(tree.Lock());
    WriteArchive(out, settings, tree, projectDir);
    AppendSeal(bytes);
    return bytes;
}

namespace vq {

VQSeal SealOf(std::string_view bytes) {
    if (bytes.size() < kSealSize ||
        LittleDword(bytes.data() + bytes.size() - kSealSize) != kSealMark)
        return VQSeal::None;
    const std::string_view sealed = bytes.substr(0, bytes.size() - kSealSize);
    // The same check as SealOfFile, on a whole buffer at once.
    return Crc32(sealed) == LittleDword(bytes.data() + bytes.size() - 4) ? VQSeal::Good
                                                                         : VQSeal::Broken;
}

} // namespace vq

// --- Relative forms --------------------------------------------------------------------------

namespace vq {

namespace {

// Length of the common beginning of a and b that ends just after a "/" (both compared exactly:
// on this system a path or address that differs only in case is another one).
std::size_t CommonDirectoryPrefix(std::string_view a, std::string_view b) {
    // Example: "/home/u/p/" and "/home/u/q/x" give 8, the length of "/home/u/".
    std::size_t common = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size() && a[i] == b[i]; ++i)
        if (a[i] == '/')
            common = i + 1;
    return common;
}

std::size_t CountSlashes(std::string_view text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '/'));
}

// Drops the last directory of a directory that ends in "/", never above its first slash.
void DropLastDirectory(std::string& dir, std::size_t floor) {
    // Example with floor 0: "/a/b/" becomes "/a/", "/a/" becomes "/", and "/" stays.
    if (dir.size() <= floor + 1)
        return;
    dir.pop_back();
    const std::size_t slash = dir.rfind('/');
    dir.resize(slash == std::string::npos || slash < floor ? floor + 1 : slash + 1);
}

std::size_t LeadingParentSteps(std::string_view text, std::string_view step) {
    std::size_t n = 0;
    // Example: "../../x" with step "../" gives 2.
    while (text.substr(n * step.size()).starts_with(step))
        ++n;
    return n;
}

} // namespace

void RelativeLocalPath(std::string_view path, std::string_view projectDir, std::string& out) {
    out.clear();
    // Empty, non-absolute paths and paths holding ".." are stored as they are.
    if (path.empty() || !path.starts_with('/') || !projectDir.starts_with('/') ||
        path.find("..") != std::string_view::npos) {
        out.assign(path);
        return;
    }
    // Example: project "/home/u/p/" and path "/home/u/d/f.htm" share "/home/u/"; "p/" has one
    // slash, giving "..\d\f.htm".
    const std::size_t common = CommonDirectoryPrefix(projectDir, path);
    for (std::size_t i = CountSlashes(projectDir.substr(common)); i > 0; --i)
        out += "..\\";
    const std::size_t tail = out.size();
    out += path.substr(common);
    // Only the part after the "..\" steps is converted; the stored form uses backslashes, which
    // ResolveLocalPath turns back.
    std::replace(out.begin() + static_cast<std::ptrdiff_t>(tail), out.end(), '/', '\\');
}

std::string RelativeLocalPath(std::string_view path, std::string_view projectDir) {
    std::string out;
    RelativeLocalPath(path, projectDir, out);
    return out;
}

std::string ResolveLocalPath(std::string_view stored, std::string_view projectDir) {
    if (stored.empty())
        return {};
    std::string text(stored);
    std::replace(text.begin(), text.end(), '\\', '/');
    if (!text.starts_with('/') && projectDir.starts_with('/')) {
        std::string base = DirectoryWithSlash(projectDir);
        // Only "../" steps at the very start are counted and dropped.
        const std::size_t steps = LeadingParentSteps(text, "../");
        for (std::size_t i = 0; i < steps; ++i)
            DropLastDirectory(base, 0);
        // Example: "..\d\f.htm" against "/home/u/p/" becomes "../d/f.htm", then "/home/u/" plus
        // "d/f.htm".
        text = base + text.substr(steps * 3);
    }
    // A longer result is cut to kMaxLocalPath characters.
    if (text.size() > kMaxLocalPath)
        text.resize(kMaxLocalPath);
    return text;
}

std::string RelativeSaveDirectory(std::string_view dir, std::string_view projectDir) {
    if (!dir.starts_with('/') || !projectDir.starts_with('/') ||
        dir.find("..") != std::string_view::npos)
        return std::string(dir);
    const std::string base = DirectoryWithSlash(projectDir);
    std::string full(dir);
    // The project directory given without its trailing slash still becomes ".\".
    if (full + "/" == base)
        full += '/';
    // Directories outside the project directory are stored absolute.
    if (!full.starts_with(base))
        return std::string(dir);
    // Example: "/home/u/p/dl" under "/home/u/p/" becomes ".\dl".
    std::string rel = ".\\" + full.substr(base.size());
    std::replace(rel.begin(), rel.end(), '/', '\\');
    return rel;
}

std::string ResolveSaveDirectory(std::string_view stored, std::string_view projectDir) {
    std::string text(stored);
    // Repeated prefixes go too, so ".\.\dl" becomes "dl".
    while (text.starts_with(".\\") || text.starts_with("./"))
        text.erase(0, 2);
    // A stored ".\" alone means the project directory; an empty stored text stays empty.
    if (text.empty())
        return stored.empty() || !projectDir.starts_with('/') ? std::string(stored)
                                                              : DirectoryWithSlash(projectDir);
    // Example: ".\dl" against "/home/u/p/" becomes "/home/u/p/dl".
    return ResolveLocalPath(text, projectDir);
}

std::string AddressPrefix(std::string_view firstStartUrl) {
    return ProtocolPrefix(firstStartUrl).empty() ? std::string() : DirectoryUrl(firstStartUrl);
}

void RelativeAddress(std::string_view address, std::string_view prefix, std::string& out) {
    out.assign(address);
    // Without a prefix, or with ".." in the address, it is stored absolute.
    if (prefix.empty() || address.find("..") != std::string_view::npos)
        return;
    const std::size_t hostEnd = HostEnd(prefix);
    const std::string_view host = prefix.substr(0, hostEnd);
    // The host must match exactly and the path must start right after it with "/".
    if (!address.starts_with(host) || address.size() <= hostEnd || address[hostEnd] != '/')
        return;
    const std::string_view prefixPath = prefix.substr(hostEnd);
    const std::string_view path = address.substr(hostEnd);
    // Only the directory part takes part: a query may hold slashes of its own.
    const std::string_view dir =
        path.substr(0, path.substr(0, path.find_first_of("?^")).rfind('/') + 1);
    const std::size_t common = CommonDirectoryPrefix(prefixPath, dir);
    const std::size_t up = CountSlashes(prefixPath.substr(common));
    const std::string_view rest = path.substr(common);
    // An empty text would read as no address, and one that begins with a protocol as absolute.
    if ((up == 0 && rest.empty()) || (up == 0 && !ProtocolPrefix(rest).empty()))
        return;
    out.clear();
    for (std::size_t i = up; i > 0; --i)
        out += "../";
    out += rest;
}

std::string RelativeAddress(std::string_view address, std::string_view prefix) {
    std::string out;
    RelativeAddress(address, prefix, out);
    return out;
}

std::string ResolveAddress(std::string_view stored, std::string_view prefix) {
    // An empty text, a missing prefix or a text with a protocol is already absolute.
    if (stored.empty() || prefix.empty() || !ProtocolPrefix(stored).empty())
        return std::string(stored);
    const std::size_t hostEnd = HostEnd(prefix);
    std::string base(prefix);
    const std::size_t steps = LeadingParentSteps(stored, "../");
    for (std::size_t i = 0; i < steps; ++i)
        DropLastDirectory(base, hostEnd);
    base += stored.substr(steps * 3);
    return base;
}

} // namespace vq
