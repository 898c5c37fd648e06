// One walk over a movie's tags: every tag body is searched for addresses in overlapping
// chunks, and with an output each rewritable tag gets its addresses replaced while every other
// byte is copied as it is.
#pragma once

#include "core/content/swf_search.h"

#include <cstddef>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class CVQSwfOutput;
class CVQSwfStream;

class CVQSwfScan {
public:
    // Asked every 50 chunks; false ends the walk.
    using KeepGoing = std::function<bool()>;
    // The new text of an address of the movie (the converted document link).
    using Converter = std::function<std::string(const std::string& link)>;

    CVQSwfScan(CVQSwfStream& in, CVQSwfSearch& search, KeepGoing keepGoing);

    // Rewrites into out as the walk goes; without it the movie is only searched.
    void RewriteInto(CVQSwfOutput& out, Converter convert);

    // Walks the movie to its end (a truncated header or tag ends it early). False when the
    // output could not be written.
    bool Run();

    const std::vector<std::string>& Links() const { return m_links; }
    bool Changed() const { return m_changed; }
    bool Stopped() const { return m_stopped; }

private:
    bool CopyFrameHeader();
    bool StreamTag(std::string_view header, std::size_t length, bool& truncated);
    bool HoldTag(int code, std::string_view header, std::size_t length, bool longForm,
                 bool& truncated);
    // Searches one chunk; false when the walk is to end.
    bool SearchChunk(std::string_view chunk, std::vector<CVQSwfLink>* tagLinks);
    void SearchHeld(std::string_view body, std::vector<CVQSwfLink>& tagLinks);
    bool Write(std::string_view bytes);

    CVQSwfStream& m_in;
    CVQSwfSearch& m_search;
    KeepGoing m_keepGoing;
    CVQSwfOutput* m_out = nullptr;
    Converter m_convert;
    std::vector<std::string> m_links;
    std::set<std::string, std::less<>> m_seen;
    std::size_t m_chunks = 0;
    bool m_changed = false;
    bool m_stopped = false;
    bool m_writeFailed = false;
};
