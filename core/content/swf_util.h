// Links inside Flash movies: a stored movie is read tag by tag (inflated on the way when it is
// compressed), the strings that look like addresses are collected for the parser, and with
// "Convert links inside Flash (.swf) files" they are replaced by the local copy's links.
//
// Movies come from servers. Every length is checked against the bytes there are, a compressed
// movie that claims more than kMaxMovieBytes is refused, and inflation never goes past what the
// header claims. Tags other than the rewritable ones are streamed through one chunk buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CVQDoc;

class CVQSwfUtil {
public:
    // The chunks a tag is searched in, and how far each one reaches back into the one before,
    // so that a string that crosses a chunk's end is seen whole in the next.
    static constexpr std::size_t kChunkBytes = 20480;
    static constexpr std::size_t kOverlapBytes = 1040;
    static constexpr std::uint64_t kMaxMovieBytes = 128 * 1024 * 1024;
    // A rewritable tag is held whole while its strings are replaced; a larger one stays as it is.
    static constexpr std::size_t kMaxRewrittenTagBytes = 4 * 1024 * 1024;

    CVQSwfUtil() = default;
    virtual ~CVQSwfUtil() = default;

    // Whether the file begins with a movie's signature; remembers whether it is compressed.
    bool IsFlashFile(const std::string& path);
    bool IsCompressed() const { return m_compressed; }

    // Writes the movie uncompressed to outPath ("FWS" and the inflated rest). A damaged stream
    // ends the copy where it breaks; the part written stays. False when the movie cannot be
    // read or outPath cannot be written.
    bool Decompress(const std::string& path, const std::string& outPath);

    // Collects the addresses of the movie into linkList (each once, in the order found). With
    // rewrite, every address that stands in a rewritable string is replaced by its converted
    // document link against base (the directory of the page that shows the movie); a movie
    // that changed replaces the stored file, compressed again when it was, with the file's
    // times. False when the movie cannot be opened, or its rewrite cannot be written (the file
    // then stays as it was); the links found still count. A stop request of the project ends
    // the scan.
    bool ScanFlash(const std::string& path, std::vector<std::string>& linkList,
                   std::string_view base, CVQDoc& doc, bool rewrite);

private:
    bool m_compressed = false;
};
