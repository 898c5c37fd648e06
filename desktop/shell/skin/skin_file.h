// A skin file: a ZIP archive holding "Skin.inf" and optional bitmaps, read through the ZIP
// component into memory (nothing is extracted to disk). A file from anywhere is checked before
// anything of it is used: the archive whole, every entry name staying inside it, "Skin.inf" and
// every picture of a sane size; the first problem found is kept to tell the user.
#pragma once

#include <QImage>
#include <QString>
#include <array>
#include <optional>
#include <string>

class CVQSkinFile {
public:
    enum class VQProblem { kNone, kNotArchive, kNoInf, kBadInf, kBadPicture, kUnsafeName };

    // Index 0 is "Skin.inf"; 1 to 24 the bitmaps.
    static constexpr int kBitmaps = 24;
    static constexpr std::uint64_t kMaxPictureBytes = 8 << 20;
    static constexpr int kMaxPictureSide = 4096;
    static constexpr qint64 kMaxPicturePixels = 4096LL * 1024;

    // The entry name of an index ("Skin.inf", "SkinPreview.bmp", ...), empty beyond 24.
    static const char* EntryName(int index);

    // Reads the archive at path: "Skin.inf" and the pictures it holds. False with Problem() set
    // when anything of it cannot be used.
    bool Load(const QString& path);

    const std::string& InfText() const { return m_inf; }
    // The picture of an index (a null image when the skin has none).
    QImage Bitmap(int index) const;

    VQProblem Problem() const { return m_problem; }
    // The entry the problem is about, when there is one.
    const QString& ProblemEntry() const { return m_problemEntry; }
    // The problem in the user's words (empty without one).
    QString ProblemText() const;

private:
    bool Refuse(VQProblem problem, const QString& entry = {});

    std::string m_inf;
    std::array<QImage, kBitmaps + 1> m_bitmaps;
    VQProblem m_problem = VQProblem::kNone;
    QString m_problemEntry;
};

namespace vq {

// A picture decoded from bytes of unknown origin: its size read from its header and checked
// before the pixels are decoded; a null image when it is damaged or too large.
QImage DecodeSkinPicture(const std::string& bytes, int maxSide, qint64 maxPixels);

} // namespace vq
