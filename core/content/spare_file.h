// The spare file of one rewriting thread: the old file of each page it rewrites becomes the file
// the next page's new text is written into. A page's new text goes into the spare, and the spare
// and the page exchange names: the page is its old or its new text whole whatever stops the
// program, and no file is made or freed per page (on ext4 making and freeing files costs more
// than the rewrite itself).
//
// The spare lies in the copy's folder under a name that no address maps to (it holds a ":",
// which the mapping of addresses replaces) and that names the program's process, so that a spare
// left by a program that was killed is recognised and removed by the next pass.
#pragma once

#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/types.h>

class CVQContainedDir;

class CVQSpareFile {
public:
    enum class VQReplaced {
        kDone,
        kFailed, // the page could not be read or the new text not written: the page is as it was
        kUnavailable, // no spare here (a file system without the exchange, or that refuses the
                      // name): the page is as it was, for the caller to replace its own way
    };

    CVQSpareFile() = default;
    // Removes the spare.
    ~CVQSpareFile();
    CVQSpareFile(const CVQSpareFile&) = delete;
    CVQSpareFile& operator=(const CVQSpareFile&) = delete;

    // Gives the regular file that dir names the new text, keeping its permissions and its access
    // and modification times (the unchanged test of the next update compares those with the
    // server). folder is the copy's folder that holds dir.
    VQReplaced Replace(const std::string& folder, const CVQContainedDir& dir,
                       std::string_view text);
    // A page opened for a rewrite through a spare.
    struct VQPage {
        int fd = -1; // -1: it cannot be opened or is no regular file
        struct stat status {};
        bool writable = true; // open for writing too
    };
    // Opens the regular file that dir names: for writing where it may be written, else for
    // reading; never blocking on a pipe, never through a link.
    static VQPage OpenPage(const CVQContainedDir& dir);
    // Replace for the page the caller opened already and read, which this call takes: it is
    // closed, or kept as the next spare.
    VQReplaced Replace(const std::string& folder, const CVQContainedDir& dir, const VQPage& page,
                       std::string_view text);

    // Removes the spare: its name at once, its blocks as it is closed.
    void Remove();

    // Removes the spares that processes which are gone left in folder.
    static void RemoveLeftOver(const std::string& folder);

    // Whether name is a spare's (of any process).
    static bool IsSpareName(std::string_view name);

private:
    // Makes a new spare in folder; false when the folder does not take one.
    bool Make(const std::string& folder);
    // Writes text into the spare from its start, with status's permissions and times.
    bool Fill(std::string_view text, const struct stat& status);
    // After the exchange the spare's name holds the page's old file, open as page: it is the
    // spare from now on unless other names share it or it cannot be written.
    void TakeOldFile(int page, const struct stat& status, bool writable);

    std::string m_folder;         // where the spare lies
    std::string m_refusingFolder; // a folder where no spare could be used
    int m_dir = -1;               // m_folder, open
    int m_fd = -1;                // the spare, open for writing
    off_t m_size = -1;            // its length, -1 when not known
    static constexpr mode_t kUnknownMode = ~mode_t{0};
    mode_t m_mode = kUnknownMode; // its permissions, all bits when not known
    std::string m_name;
};
