// The converted document link: what a link inside a WML deck or a Flash movie becomes for
// offline browsing. Unlike the conversion of HTML links it always converts, whether or not the
// target was stored, relative to where a page of the base directory is stored.
#pragma once

#include <string>
#include <string_view>

class CVQDoc;

namespace vq {

// The link resolved against baseDir (a directory address), mapped to its local path as a file
// that is not a page, made relative to the folder a page of baseDir is stored in (percent-
// encoded where a browser would read the name otherwise), with the address's fragment. Links
// that lead to no file of the copy stay as they are: an empty link, a fragment of the same
// document and an address of another kind (mail, telephone, script).
std::string ConvertedDocumentLink(const CVQDoc& doc, std::string_view link,
                                  std::string_view baseDir);

} // namespace vq
