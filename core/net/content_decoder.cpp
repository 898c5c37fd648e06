// One decoding library per coding behind a single Feed: zlib for gzip and deflate, the brotli
// and zstd decoders for the others.
#include "core/net/content_decoder.h"

#include "core/address/text_util.h"

#include <brotli/decode.h>
#include <zlib.h>
#include <zstd.h>

namespace {

// Each library call writes at most this many bytes into Impl::out, and the piece goes to the
// output before the buffer is reused, so one Feed may call the output many times.
constexpr std::size_t kOutputChunk = 16 * 1024;

// kUnknown also marks a decoder whose library state could not be created, so Feed gives kBroken
// for any bytes it is handed.
enum class VQCoding { kUnknown, kGzip, kDeflate, kBrotli, kZstd };

// Trims blanks and compares ignoring case, so " GZIP " gives kGzip, while a stacked value such as
// "gzip, br" matches nothing and gives kUnknown.
VQCoding CodingOf(std::string_view coding) {
    coding = vq::TrimBlanks(coding);
    if (vq::EqualsIgnoreCase(coding, "gzip") || vq::EqualsIgnoreCase(coding, "x-gzip"))
        return VQCoding::kGzip;
    if (vq::EqualsIgnoreCase(coding, "deflate"))
        return VQCoding::kDeflate;
    if (vq::EqualsIgnoreCase(coding, "br"))
        return VQCoding::kBrotli;
    if (vq::EqualsIgnoreCase(coding, "zstd"))
        return VQCoding::kZstd;
    return VQCoding::kUnknown; // "compress", stacked codings, anything else
}

} // namespace

// Only the library state of the coding chosen by the constructor is created. started and ended
// drive Finished, and out is the one output buffer that all three feeders share.
struct CVQContentDecoder::Impl {
    VQCoding coding = VQCoding::kUnknown;
    bool started = false;
    // Set when the library reports the end of the stream; FeedZlib clears it again when a further
    // gzip member begins.
    bool ended = false;
    // Tells whether zlib holds a state that inflateEnd must release; InitZlib and the destructor
    // both rely on it.
    bool zlibReady = false;
    // Keeps the raw-deflate retry in FeedZlib to a single attempt per decoder.
    bool rawDeflateTried = false;
    z_stream zlib{};
    BrotliDecoderState* brotli = nullptr;
    ZSTD_DStream* zstd = nullptr;
    char out[kOutputChunk];

    // Releases any earlier state before initialising again, which lets the raw-deflate retry reuse
    // it. windowBits 15 expects the zlib wrapper, 15 + 16 = 31 expects a gzip header, and -15
    // reads raw deflate with no header.
    bool InitZlib(int windowBits) {
        if (zlibReady)
            inflateEnd(&zlib);
        zlib = z_stream{};
        zlibReady = inflateInit2(&zlib, windowBits) == Z_OK;
        return zlibReady;
    }
    Status FeedZlib(const char* data, std::size_t length, const Output& output);
    Status FeedBrotli(const char* data, std::size_t length, const Output& output);
    Status FeedZstd(const char* data, std::size_t length, const Output& output);
};

CVQContentDecoder::CVQContentDecoder(std::string_view coding) : m_impl(std::make_unique<Impl>()) {
    Impl& impl = *m_impl;
    impl.coding = CodingOf(coding);
    switch (impl.coding) {
    case VQCoding::kGzip:
        // 15 + 16 = 31 makes zlib read and check a gzip header and trailer.
        if (!impl.InitZlib(15 + 16))
            impl.coding = VQCoding::kUnknown;
        break;
    case VQCoding::kDeflate:
        if (!impl.InitZlib(15))
            impl.coding = VQCoding::kUnknown;
        break;
    case VQCoding::kBrotli:
        impl.brotli = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
        if (!impl.brotli)
            impl.coding = VQCoding::kUnknown;
        break;
    case VQCoding::kZstd:
        impl.zstd = ZSTD_createDStream();
        if (!impl.zstd || ZSTD_isError(ZSTD_initDStream(impl.zstd)))
            impl.coding = VQCoding::kUnknown;
        break;
    case VQCoding::kUnknown:
        break;
    }
}

CVQContentDecoder::~CVQContentDecoder() {
    if (m_impl->zlibReady)
        inflateEnd(&m_impl->zlib);
    if (m_impl->brotli)
        BrotliDecoderDestroyInstance(m_impl->brotli);
    if (m_impl->zstd)
        ZSTD_freeDStream(m_impl->zstd);
}

bool CVQContentDecoder::Known() const {
    return m_impl->coding != VQCoding::kUnknown;
}

bool CVQContentDecoder::Finished() const {
    return !m_impl->started || m_impl->ended;
}

CVQContentDecoder::Status CVQContentDecoder::Feed(const char* data, std::size_t length,
                                                  const Output& output) {
    Impl& impl = *m_impl;
    // Empty input returns before started is set, so a body of zero bytes leaves Finished true.
    if (length == 0)
        return kOk;
    impl.started = true;
    switch (impl.coding) {
    case VQCoding::kGzip:
    case VQCoding::kDeflate:
        return impl.FeedZlib(data, length, output);
    case VQCoding::kBrotli:
        return impl.FeedBrotli(data, length, output);
    case VQCoding::kZstd:
        return impl.FeedZstd(data, length, output);
    case VQCoding::kUnknown:
        break;
    }
    return kBroken;
}

CVQContentDecoder::Status CVQContentDecoder::Impl::FeedZlib(const char* data, std::size_t length,
                                                            const Output& output) {
    // zlib declares next_in as a pointer to non-const bytes; inflate only reads through it.
    zlib.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    zlib.avail_in = static_cast<uInt>(length);
    // Each pass gives zlib a fresh 16384-byte buffer and runs until every byte of this Feed has
    // been consumed.
    while (zlib.avail_in > 0) {
        if (ended) {
            // Another gzip member may follow the first; anything else after the end is ignored.
            if (coding != VQCoding::kGzip || *zlib.next_in != 0x1f)
                return kOk;
            // inflateReset keeps the window bits of 31, so the next member is read as gzip again.
            if (inflateReset(&zlib) != Z_OK)
                return kBroken;
            ended = false;
        }
        zlib.next_out = reinterpret_cast<Bytef*>(out);
        zlib.avail_out = static_cast<uInt>(kOutputChunk);
        const int result = inflate(&zlib, Z_NO_FLUSH);
        // For example, if avail_out falls from 16384 to 1000, then 15384 bytes were produced.
        const std::size_t produced = kOutputChunk - zlib.avail_out;
        // Applies only to "deflate", only once, and only while nothing has been produced yet, so
        // no output already handed on is ever repeated.
        if (result == Z_DATA_ERROR && coding == VQCoding::kDeflate && !rawDeflateTried &&
            zlib.total_out == 0) {
            // "deflate" without its zlib wrapper, as some servers send it: read again as raw.
            rawDeflateTried = true;
            if (!InitZlib(-15))
                return kBroken;
            // Feeds this Feed's bytes again to the raw state; rawDeflateTried stops any further
            // recursion.
            return FeedZlib(data, length, output);
        }
        // Z_BUF_ERROR alone is not fatal here: it means this call could make no progress, and the
        // check below decides.
        if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR)
            return kBroken;
        if (produced > 0 && !output(out, produced))
            return kStopped;
        // Input left over after the end is examined on the next pass by the ended branch.
        if (result == Z_STREAM_END)
            ended = true;
        else if (result == Z_BUF_ERROR && produced == 0)
            return kBroken; // no progress with input and room for output
    }
    // Output that zlib still holds for the bytes already given.
    while (!ended && zlib.avail_out == 0) {
        // Runs only when the last call filled the whole buffer: zlib may still hold output for
        // input it has consumed, so draining goes on until a call produces nothing or the stream
        // ends.
        zlib.next_out = reinterpret_cast<Bytef*>(out);
        zlib.avail_out = static_cast<uInt>(kOutputChunk);
        const int result = inflate(&zlib, Z_NO_FLUSH);
        const std::size_t produced = kOutputChunk - zlib.avail_out;
        if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR)
            return kBroken;
        if (produced > 0 && !output(out, produced))
            return kStopped;
        ended = result == Z_STREAM_END;
        if (produced == 0)
            break;
    }
    return kOk;
}

CVQContentDecoder::Status CVQContentDecoder::Impl::FeedBrotli(const char* data, std::size_t length,
                                                              const Output& output) {
    // The brotli decoder advances next and available itself, so each pass continues where the last
    // one stopped.
    const auto* next = reinterpret_cast<const std::uint8_t*>(data);
    std::size_t available = length;
    // Once ended, the loop does not run at all, and bytes after the stream are ignored with kOk.
    while (!ended) {
        auto* target = reinterpret_cast<std::uint8_t*>(out);
        std::size_t room = kOutputChunk;
        const BrotliDecoderResult result =
            BrotliDecoderDecompressStream(brotli, &available, &next, &room, &target, nullptr);
        if (result == BROTLI_DECODER_RESULT_ERROR)
            return kBroken;
        const std::size_t produced = kOutputChunk - room;
        if (produced > 0 && !output(out, produced))
            return kStopped;
        if (result == BROTLI_DECODER_RESULT_SUCCESS)
            ended = true;
        else if (result == BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT)
            break;
    }
    return kOk;
}

CVQContentDecoder::Status CVQContentDecoder::Impl::FeedZstd(const char* data, std::size_t length,
                                                            const Output& output) {
    ZSTD_inBuffer input{data, length, 0};
    for (;;) {
        ZSTD_outBuffer target{out, kOutputChunk, 0};
        // Returns 0 when a frame is fully decoded and flushed, and a nonzero hint otherwise.
        const std::size_t result = ZSTD_decompressStream(zstd, &target, &input);
        if (ZSTD_isError(result))
            return kBroken;
        if (target.pos > 0 && !output(out, target.pos))
            return kStopped;
        // 0: a frame is complete and flushed; another may follow.
        ended = result == 0;
        // A completely filled buffer means zstd may still have output to flush, so the loop
        // repeats even when no input is left; it stops once the input is used up and the buffer
        // was not full.
        if (input.pos == input.size && target.pos < target.size)
            return kOk;
    }
}
