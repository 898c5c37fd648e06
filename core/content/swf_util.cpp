// Flash movies: recognising, inflating, and the scan with its rewrite.
#include "core/content/swf_util.h"

#include "core/content/document_link.h"
#include "core/content/link_test.h"
#include "core/content/stored_file.h"
#include "core/content/swf_output.h"
#include "core/content/swf_scan.h"
#include "core/content/swf_search.h"
#include "core/content/swf_stream.h"
#include "core/project/doc.h"
#include "core/project/file_classifier.h"

#include <memory>

// Fails when the file cannot be opened or holds fewer than three bytes; the short-circuit keeps
// IsSignature from ever seeing an unread signature.
bool CVQSwfUtil::IsFlashFile(const std::string& path) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                         &std::fclose);
    unsigned char signature[3] = {};
    return file && std::fread(signature, 1, 3, file.get()) == 3 &&
           CVQSwfStream::IsSignature(signature, 3, m_compressed);
}

bool CVQSwfUtil::Decompress(const std::string& path, const std::string& outPath) {
    CVQSwfStream in;
    if (!in.Open(path, kMaxMovieBytes))
        return false;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> out(std::fopen(outPath.c_str(), "wb"),
                                                        &std::fclose);
    if (!out)
        return false;
    // The stream's header is copied so that only its first byte changes to 'F', the uncompressed
    // form; every other header byte is written as the stream holds it.
    unsigned char header[CVQSwfStream::kHeaderBytes];
    std::copy(in.Header(), in.Header() + CVQSwfStream::kHeaderBytes, header);
    header[0] = 'F';
    bool ok = std::fwrite(header, 1, sizeof header, out.get()) == sizeof header;
    auto buffer = std::make_unique<unsigned char[]>(kChunkBytes);
    // Chunks are copied until Read yields nothing; a short write clears ok and ends the loop,
    // leaving what was written in place.
    for (std::size_t n; ok && (n = in.Read(buffer.get(), kChunkBytes)) > 0;)
        ok = std::fwrite(buffer.get(), 1, n, out.get()) == n;
    // The file is released and closed here so that a failure while flushing at close also makes
    // the result false.
    return std::fclose(out.release()) == 0 && ok;
}

bool CVQSwfUtil::ScanFlash(const std::string& path, std::vector<std::string>& linkList,
                           std::string_view base, CVQDoc& doc, bool rewrite) {
    CVQSwfStream in;
    if (!in.Open(path, kMaxMovieBytes))
        return false;
    // Taken from the opened stream, so IsCompressed describes this movie even when IsFlashFile was
    // never called.
    m_compressed = in.Compressed();
    // One snapshot of the settings for the whole movie: the window may replace them meanwhile.
    const std::shared_ptr<const CVQPrjSettings> settings = doc.Settings();
    const CVQFileClassifier classifier(*settings);
    const CVQLinkTest test(classifier);
    CVQSwfSearch search(*settings, test, rewrite);
    CVQSwfScan scan(in, search, [&doc] { return !doc.Run().stopRequest.IsSet(); });
    bool ok = true;
    if (!rewrite) {
        ok = scan.Run();
    } else {
        const std::string baseDir(base);
        // Returning false from the writer keeps the stored file as it was; an unchanged or stopped
        // scan returns false with ok still true, so it is not a failure.
        vq::ReplaceStoredFile(doc.CopyFolderOf(path), path, [&](const std::string& temp) {
            CVQSwfOutput out;
            if (!out.Open(temp, in.Header())) {
                ok = false;
                return false;
            }
            scan.RewriteInto(out, [&doc, &baseDir](const std::string& link) {
                return vq::ConvertedDocumentLink(doc, link, baseDir);
            });
            ok = scan.Run();
            // ok is the scan's own result here, so only a failed scan or a failed Finish makes
            // ScanFlash return false.
            if (!ok || !scan.Changed() || scan.Stopped())
                return false;
            ok = out.Finish();
            return ok;
        });
    }
    // The links are reported in every case, including when the rewrite could not be written.
    for (const std::string& link : scan.Links())
        linkList.push_back(link);
    return ok;
}
