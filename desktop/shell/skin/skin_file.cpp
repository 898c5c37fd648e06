// Reading a skin file.
#include "desktop/shell/skin/skin_file.h"

#include "core/resources/string_ids.h"
#include "desktop/model/skin_record.h"
#include "desktop/shell/ui_text.h"
#include "platform/zip_archive.h"

#include <QBuffer>
#include <QImageReader>

namespace {

constexpr std::array<const char*, CVQSkinFile::kBitmaps + 1> kEntryNames = {
    "Skin.inf",
    "SkinPreview.bmp",
    "ToolbarBkgrnd.bmp",
    "MainToolbar.bmp",
    "MainToolbarDisabled.bmp",
    "MainToolbarHot.bmp",
    "MenuBkgrnd.bmp",
    "MenuIcons.bmp",
    "MenuIconsDisabled.bmp",
    "TreeToolbar.bmp",
    "TreeToolbarDisabled.bmp",
    "TreeToolbarHot.bmp",
    "BrowserToolbar.bmp",
    "BrowserToolbarDisabled.bmp",
    "BrowserToolbarHot.bmp",
    "TabContents.bmp",
    "TabLogfile.bmp",
    "TabBrowser.bmp",
    "TabDownloadInfo.bmp",
    "TabProjects.bmp",
    "LPaneBkgrnd.bmp",
    "RPaneBkgrnd.bmp",
    "PlotBkgrnd.bmp",
    "DialogBkgrnd.bmp",
    "DownloadInfoBkgrnd.bmp",
};

// A name that leads outside the archive's own folder when extracted, or a link.
bool UnsafeEntry(const CZipFileHeader& header) {
    // SafeEntryPath reports through changed whether it had to alter the name, so the entry is
    // refused when it is a link, when its name needed any change, or when nothing usable is left
    // of it.
    bool changed = false;
    const std::string safe = vq::SafeEntryPath(header.GetFileName(), &changed);
    return header.IsSymlink() || changed || safe.empty();
}

} // namespace

// Bounds are checked first, so an out-of-range index yields "" instead of reading past the 25-name
// table.
const char* CVQSkinFile::EntryName(int index) {
    return index >= 0 && index <= kBitmaps ? kEntryNames[static_cast<std::size_t>(index)] : "";
}

// Clears what was read so far, so a refused skin never offers part of its data. It always returns
// false, which lets Load end with a single return statement.
bool CVQSkinFile::Refuse(VQProblem problem, const QString& entry) {
    m_problem = problem;
    m_problemEntry = entry;
    m_inf.clear();
    m_bitmaps = {};
    return false;
}

bool CVQSkinFile::Load(const QString& path) {
    *this = CVQSkinFile();
    // Every entry header is checked before any content is read, so one unsafe name rejects the
    // whole archive, even when the skin never uses that entry.
    CZipArchive archive;
    if (!archive.Open(path.toStdString(), CZipArchive::kOpenExisting))
        return Refuse(VQProblem::kNotArchive);
    CZipFileHeader header;
    for (int i = 0; i < archive.GetNoEntries(); ++i) {
        if (!archive.GetFileInfo(header, i))
            return Refuse(VQProblem::kNotArchive);
        if (UnsafeEntry(header))
            return Refuse(VQProblem::kUnsafeName, QString::fromStdString(header.GetFileName()));
    }
    const int inf = archive.FindFile(EntryName(0));
    if (inf < 0)
        return Refuse(VQProblem::kNoInf);
    // A read that fails or goes past CVQSkinRecord::kMaxInfSize counts as a bad "Skin.inf", not as
    // a missing one.
    if (!archive.ReadFile(inf, m_inf, CVQSkinRecord::kMaxInfSize))
        return Refuse(VQProblem::kBadInf, QString::fromLatin1(EntryName(0)));
    for (int index = 1; index <= kBitmaps; ++index) {
        const int entry = archive.FindFile(EntryName(index));
        // A missing bitmap is allowed and leaves its slot null. A bitmap that is present but
        // cannot be read or decoded refuses the whole skin.
        if (entry < 0)
            continue;
        std::string bytes;
        // The slot is written through a reference. When ReadFile fails, the slot stays null, and
        // that is reported as kBadPicture just like a failed decode.
        QImage& picture = m_bitmaps[static_cast<std::size_t>(index)];
        if (archive.ReadFile(entry, bytes, kMaxPictureBytes))
            picture = vq::DecodeSkinPicture(bytes, kMaxPictureSide, kMaxPicturePixels);
        if (picture.isNull())
            return Refuse(VQProblem::kBadPicture, QString::fromLatin1(EntryName(index)));
    }
    return true;
}

QImage CVQSkinFile::Bitmap(int index) const {
    // Index 0 is "Skin.inf", not a picture, so it yields a null image just as an out-of-range
    // index does.
    return index >= 1 && index <= kBitmaps ? m_bitmaps[static_cast<std::size_t>(index)] : QImage();
}

QString CVQSkinFile::ProblemText() const {
    switch (m_problem) {
    case VQProblem::kNone:
        return {};
    case VQProblem::kNotArchive:
        return vq::UiText(IDS_SKIN_NOT_ARCHIVE);
    case VQProblem::kNoInf:
        return vq::UiText(IDS_SKIN_NO_INF);
    case VQProblem::kBadInf:
        return vq::UiText(IDS_SKIN_BAD_INF);
    case VQProblem::kBadPicture:
        return vq::UiFormat(IDS_SKIN_BAD_PICTURE, m_problemEntry);
    case VQProblem::kUnsafeName:
        return vq::UiFormat(IDS_SKIN_UNSAFE_NAME, m_problemEntry);
    }
    // Reached only when m_problem holds a value outside the listed enumerators.
    return {};
}

namespace vq {

QImage DecodeSkinPicture(const std::string& bytes, int maxSide, qint64 maxPixels) {
    // fromRawData does not copy, so bytes must outlive data and buffer; both are locals of this
    // call.
    QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // No file name reaches the reader, so the format is taken from the bytes themselves.
    reader.setDecideFormatFromContent(true);
    // size() reads only the header, so limits are checked before any pixels are decoded. With the
    // defaults, 4096 x 1024 = 4194304 passes exactly. 4096 x 1025 fails on the pixel count
    // although both sides are within 4096.
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty() || size.width() > maxSide || size.height() > maxSide ||
        static_cast<qint64>(size.width()) * size.height() > maxPixels)
        return {};
    QImage image = reader.read();
    // A header that told one size and pixels of another are not a picture to trust.
    if (image.isNull() || image.size() != size)
        return {};
    return image;
}

} // namespace vq
