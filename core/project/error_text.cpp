// The words for error codes.
#include "core/project/error_text.h"

#include "core/resources/string_table.h"

#include <array>
#include <utility>

namespace {

// The network layer's numbers that a user meets, with their texts; the rest stay numbers.
constexpr std::array<std::pair<int, int>, 25> kNetworkTexts = {{
    {1, IDS_NETERR_PROTOCOL},
    {3, IDS_NETERR_MALFORMED},
    {5, IDS_NETERR_PROXY_NOT_FOUND},
    {6, IDS_NETERR_HOST_NOT_FOUND},
    {7, IDS_NETERR_REFUSED},
    {8, IDS_NETERR_STRANGE_ANSWER},
    {9, IDS_NETERR_ACCESS_DENIED},
    {16, IDS_NETERR_STRANGE_ANSWER}, // a broken HTTP/2 frame
    {18, IDS_NETERR_CUT},
    {23, IDS_NETERR_WRITE},
    {28, IDS_NETERR_TIMED_OUT},
    {35, IDS_NETERR_TLS},
    {47, IDS_NETERR_REDIRECTS},
    {52, IDS_NETERR_NO_ANSWER},
    {55, IDS_NETERR_SEND},
    {56, IDS_NETERR_RECEIVE},
    {58, IDS_NETERR_TLS},
    {59, IDS_NETERR_TLS},
    {60, IDS_NETERR_CERTIFICATE},
    {61, IDS_NET_ERR_DECODING},
    {63, IDS_NET_ERR_OVER_EXPANDED},
    {67, IDS_NETERR_LOGIN},
    {78, IDS_NETERR_REMOTE_NOT_FOUND},
    {92, IDS_NETERR_STRANGE_ANSWER}, // an HTTP/2 stream the server broke off
    {97, IDS_NETERR_PROXY},
}};

// Each own code maps to this array by position, code -1 to index 0 and code -9 to index 8, so
// reordering the entries changes the text of every own code.
constexpr std::array<int, 9> kOwnTexts = {
    IDS_ERR_FILE_NOT_FOUND,    IDS_ERR_NO_FILE_NAME, IDS_ERR_NOT_DOWNLOADED,
    IDS_ERR_UNKNOWN_EXCEPTION, IDS_ERR_OTHER_THREAD, IDS_ERR_CANNOT_SAVE,
    IDS_ERR_PATH_NOT_FOUND,    IDS_ERR_NO_ACCESS,    IDS_ERR_CANNOT_CREATE_DIR};

} // namespace

namespace vq {

std::string ErrorCodeText(int code) {
    // Only -1 to -9 index the array, which keeps the index in 0..8. For example, code -3 gives
    // index 2, IDS_ERR_NOT_DOWNLOADED. Zero and codes below -9 go on to the network table.
    if (code <= -1 && code >= -9)
        return VQText(kOwnTexts[static_cast<std::size_t>(-code - 1)]);
    // A linear search over the 25 pairs. Several numbers share one text; for example, 8, 16 and 92
    // all give IDS_NETERR_STRANGE_ANSWER.
    for (const auto& [number, text] : kNetworkTexts)
        if (number == code)
            return VQText(text);
    // HTTP statuses such as 404, and any number not listed, come back as plain digits; -12 gives
    // "-12".
    return std::to_string(code);
}

bool IsConnectionError(int code) {
    // Every number here is also in kNetworkTexts. Host-name failure (6) is kept out and has its
    // own test below.
    return code == 7 || code == 16 || code == 28 || code == 35 || code == 52 || code == 55 ||
           code == 56 || code == 92;
}

bool IsHostNameError(int code) {
    return code == 6;
}

} // namespace vq
