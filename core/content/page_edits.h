// The changes a rewriter decided on while it scanned a stored file, and writing the file again
// with them. The scan reads the file without its zero bytes; the offsets here count the bytes as
// the scan saw them, and the copy puts every byte that is not replaced back as it was, zero
// bytes included.
#pragma once

#include "core/content/found_link.h"
#include "core/content/link_sink.h"
#include "core/content/spare_file.h"

#include <cstddef>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CVQContainedDir;
class CVQFileReleaser;

class CVQPageEdits {
public:
    // Replaces length scanned bytes at offset with text (length 0 inserts it).
    void Replace(std::size_t offset, std::size_t length, std::string_view text);

    // The link, found at place, becomes newText where it stands: only when newText differs from
    // it ignoring case and it stands there as a whole value. A link the parser put together
    // itself is replaced wherever its text stands as a whole value in place's text. True when
    // an edit was made.
    bool ReplaceLink(const CVQFoundLink& link, const CVQTagPlace& place, std::string_view newText);

    // A BASE tag becomes a comment: "!--" after its "<", "--" before its closing ">".
    void CommentOut(const CVQTagPlace& place);

    bool Empty() const { return m_edits.empty(); }
    std::size_t Count() const { return m_edits.size(); }

    // Copies source to out with the edits. An edit that overlaps an earlier one is left out,
    // and so is one whose bytes in the file hold zero bytes (text in a wide encoding, which a
    // one-byte link would break). False on a read or write error.
    bool Write(std::FILE* source, std::FILE* out) const;

    // Rewrites the file at path, a regular file below folder, with the edits: the new text goes
    // to a temporary file beside it, which then takes the file's place with the file's
    // permissions and its access and modification times. Nothing is reached through a symbolic
    // link below folder, and the file is untouched when anything fails.
    bool Apply(const std::string& folder, const std::string& path) const;

    // The same for a file whose bytes were read into content. The file's old text, still open,
    // goes to releaser (closed at once without one), so that freeing it does not hold the caller.
    // A file whose text does not change is not touched.
    bool ApplyOver(const std::string& folder, const std::string& path, const std::string& content,
                   CVQFileReleaser* releaser) const;
    // content with the edits; none when it cannot be made.
    std::optional<std::string> Edited(const std::string& content) const;
    // The same into out (its room kept for the next page); false when it cannot be made.
    bool EditInto(const std::string& content, std::string& out) const;

    // The same through a rewriting thread's spare file (see CVQSpareFile): the page's old file
    // becomes the spare instead of being let go. Without a spare, or where it cannot be used, as
    // ApplyOver.
    bool ApplyThrough(CVQSpareFile* spare, const std::string& folder, const std::string& path,
                      const std::string& content, CVQFileReleaser* releaser) const;
    // The same for a page that was read into content from page, opened through dir (see
    // CVQSpareFile::OpenPage); this call takes page.
    bool ApplyThrough(CVQSpareFile& spare, const std::string& folder, const std::string& path,
                      const CVQContainedDir& dir, const CVQSpareFile::VQPage& page,
                      const std::string& content, CVQFileReleaser* releaser) const;

private:
    struct Edit {
        std::size_t offset;
        std::size_t length;
        std::size_t textStart; // in m_texts
        std::size_t textLength;
    };

    std::string_view TextOf(const Edit& edit) const {
        return std::string_view(m_texts).substr(edit.textStart, edit.textLength);
    }

    // What a spare's answer leaves to do: nothing, or the page given the text without a spare.
    static bool AfterSpare(CVQSpareFile::VQReplaced replaced, const CVQContainedDir& dir,
                           std::string_view text, CVQFileReleaser* releaser);
    // Gives the file that dir names the text through a new file.
    static bool PutInPlace(const CVQContainedDir& dir, std::string_view text,
                           CVQFileReleaser* releaser);
    // The edits sorted by offset (the earlier one first on a tie), overlaps left out.
    std::vector<const Edit*> Ordered() const;

    std::vector<Edit> m_edits;
    std::string m_texts; // the new texts of all edits, one after the other
};
