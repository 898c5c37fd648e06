// Copying file: addresses.
#include "core/net/local_copy.h"

#include "core/address/text_util.h"
#include "core/net/file_writer.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Returns the value of one hex digit in either case, or -1 for any other character.
int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    const char lower = vq::AsciiLower(c);
    if (lower >= 'a' && lower <= 'f')
        return lower - 'a' + 10;
    return -1;
}

// Closes the descriptor when the copy ends, whichever way.
struct ReadFile {
    int fd = -1;
    ~ReadFile() {
        if (fd >= 0)
            ::close(fd);
    }
};

} // namespace

namespace vq {

std::string LocalPathFromFileAddress(std::string_view address) {
    if (!StartsWithIgnoreCase(address, "file://"))
        return {};
    std::string_view rest = address.substr(7);
    if (StartsWithIgnoreCase(rest, "localhost/"))
        rest.remove_prefix(9);
    if (rest.empty() || rest.front() != '/')
        return {}; // a host of its own: not a file of this computer
    // Query and fragment are dropped before decoding, so an encoded "%3F" stays in the path as
    // '?'.
    rest = rest.substr(0, rest.find_first_of("?#"));
    std::string path;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        // Both digits must be present and hex. "/a%20b" becomes "/a b", while a trailing "%" or
        // "%zz" is kept as written.
        if (rest[i] == '%' && i + 2 < rest.size() && HexValue(rest[i + 1]) >= 0 &&
            HexValue(rest[i + 2]) >= 0) {
            path += static_cast<char>(HexValue(rest[i + 1]) * 16 + HexValue(rest[i + 2]));
            i += 2;
        } else {
            path += rest[i];
        }
    }
    // "%00" decodes to a zero byte, where a C-string path would end early.
    if (path.find('\0') != std::string::npos)
        return {};
    return path;
}

} // namespace vq

CVQCopyResult CopyLocalFile(const std::string& source, const std::string& folder,
                            const std::string& destination,
                            const std::function<VQInterrupt()>& interrupt) {
    CVQCopyResult result;
    ReadFile in;
    in.fd = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    const std::optional<std::int64_t> sourceTime = vq::FileModificationTime(source);
    // The result starts as kSourceFailed, so a source that cannot be opened or measured returns it
    // unchanged.
    if (in.fd < 0 || !vq::FileLength(source))
        return result;
    CVQFileWriter out; // a copy that ends early removes its temporary file
    // A nonzero return means failure; failedPath names the file or directory that could not be
    // made.
    if (out.OpenTemporaryBelow(folder, destination)) {
        result.end = CVQCopyResult::kDestinationFailed;
        result.failedPath = out.FailedPath();
        return result;
    }
    const auto fail = [&](CVQCopyResult::End end) {
        result.end = end;
        return result;
    };
    char buffer[10240];
    for (;;) {
        // Asked before every read, so a stop or skip is seen within one 10240-byte chunk. An empty
        // interrupt never interrupts.
        switch (interrupt ? interrupt() : VQInterrupt::kNone) {
        case VQInterrupt::kStop:
            return fail(CVQCopyResult::kStopped);
        case VQInterrupt::kSkip:
            return fail(CVQCopyResult::kSkipped);
        case VQInterrupt::kNone:
            break;
        }
        const ssize_t got = ::read(in.fd, buffer, sizeof buffer);
        // A read cut short by a signal is simply repeated.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return fail(CVQCopyResult::kSourceFailed);
        if (got == 0)
            break;
        if (!out.Write(buffer, static_cast<std::size_t>(got))) {
            result.diskFull = out.DiskFull();
            return fail(CVQCopyResult::kWriteFailed);
        }
        result.length += static_cast<std::uint64_t>(got);
    }
    // The destination is untouched until here. diskFull is taken from the errno that the failed
    // PutInPlace left.
    if (!out.PutInPlace()) {
        result.diskFull = errno == ENOSPC || errno == EDQUOT || errno == EFBIG;
        return fail(CVQCopyResult::kWriteFailed);
    }
    // The time is copied only when it could be read; a failure to set it does not fail the copy.
    if (sourceTime)
        vq::SetFileModificationTime(destination, *sourceTime);
    result.end = CVQCopyResult::kCopied;
    return result;
}
