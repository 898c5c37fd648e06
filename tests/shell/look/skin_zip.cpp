// Skin files for the window tests.
#include "tests/shell/look/skin_zip.h"

#include <QBuffer>
#include <QImage>
#include <zlib.h>

namespace vq::test {

// Each entry is stored uncompressed: a local header, its name and its data. A central directory
// record follows with the same CRC and sizes plus the local header's offset, and an end record
// closes the archive.
QByteArray StoredZip(const std::vector<std::pair<QByteArray, QByteArray>>& entries) {
    QByteArray out;
    QByteArray directory;
    // Appends value as a little-endian number of the given byte count, low byte first, as ZIP
    // headers require.
    const auto le = [](QByteArray& to, quint32 value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            to.append(static_cast<char>((value >> (8 * i)) & 0xFF));
    };
    for (const auto& [name, data] : entries) {
        // zlib's crc32, started from 0, gives the entry's CRC-32. The compressed and uncompressed
        // sizes are equal because nothing is compressed.
        const auto crc = static_cast<quint32>(crc32(
            0, reinterpret_cast<const Bytef*>(data.constData()), static_cast<uInt>(data.size())));
        const auto offset = static_cast<quint32>(out.size());
        const auto size = static_cast<quint32>(data.size());
        const auto nameSize = static_cast<quint32>(name.size());
        le(out, 0x04034b50, 4), le(out, 20, 2), le(out, 0, 2), le(out, 0, 2), le(out, 0, 4);
        le(out, crc, 4), le(out, size, 4), le(out, size, 4), le(out, nameSize, 2), le(out, 0, 2);
        out += name + data;
        le(directory, 0x02014b50, 4), le(directory, 20, 2), le(directory, 20, 2);
        le(directory, 0, 2), le(directory, 0, 2), le(directory, 0, 4), le(directory, crc, 4);
        le(directory, size, 4), le(directory, size, 4), le(directory, nameSize, 2);
        le(directory, 0, 2), le(directory, 0, 2), le(directory, 0, 2), le(directory, 0, 2);
        le(directory, 0, 4), le(directory, offset, 4);
        directory += name;
    }
    // The offset at which the central directory starts, which the end record points to.
    const auto at = static_cast<quint32>(out.size());
    out += directory;
    le(out, 0x06054b50, 4), le(out, 0, 2), le(out, 0, 2);
    le(out, static_cast<quint32>(entries.size()), 2),
        le(out, static_cast<quint32>(entries.size()), 2);
    le(out, static_cast<quint32>(directory.size()), 4), le(out, at, 4), le(out, 0, 2);
    return out;
}

QByteArray Bitmap(QSize size, QColor color) {
    // The one-colour image is encoded as a BMP into memory.
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

} // namespace vq::test
