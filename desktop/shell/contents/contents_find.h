// Finding a node of the contents tree by its title, address or file name, from a start node up
// or down the tree's pre-order, without wrapping around.
#pragma once

#include <QString>
#include <cstdint>

class CVQDoc;

struct CVQFindRequest {
    QString text;
    bool titles = true;
    bool addresses = true;
    bool fileNames = true;
    bool down = true;
    bool wholeWord = false;
    bool matchCase = false;
};

namespace vq {

// The first node after start (down) or before it (up) that matches; 0 when none does. Up from
// the root finds nothing.
std::uint32_t FindNode(CVQDoc& doc, std::uint32_t start, const CVQFindRequest& request);

// Whether text holds what; with wholeWord the characters around the match are no letters A-Z.
bool FindMatches(const QString& text, const QString& what, bool wholeWord, bool matchCase);

} // namespace vq
