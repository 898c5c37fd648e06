// Picture shrinking with QImage.
#include "platform/picture_scaler.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>
#include <QString>

namespace {

// The format a picture is saved in, chosen by the extension of its name.
QByteArray FormatFor(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return "jpeg";
    const std::string extension = path.substr(dot + 1);
    if (extension == "gif" || extension == "png" || extension == "tiff" || extension == "bmp")
        return QByteArray::fromStdString(extension);
    if (extension == "jpg" || extension == "jpeg")
        return "jpeg";
    return "bmp";
}

} // namespace

bool CVQPictureScaler::Available() {
    return !QImageWriter::supportedImageFormats().isEmpty();
}

bool CVQPictureScaler::Scale(const std::string& source, int factor, const std::string& targetName,
                             std::string& bytes) {
    if (factor < 1)
        return false;
    QImage picture;
    if (!picture.load(QString::fromStdString(source)))
        return false;
    const int width = picture.width() / factor;
    const int height = picture.height() / factor;
    if (width < 1 || height < 1)
        return false;
    const QImage small =
        picture.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QByteArray format = FormatFor(targetName);
    if (!QImageWriter::supportedImageFormats().contains(format))
        format = "png";
    QByteArray encoded;
    QBuffer buffer(&encoded);
    if (!buffer.open(QIODevice::WriteOnly) || !small.save(&buffer, format.constData()))
        return false;
    bytes.assign(encoded.constData(), static_cast<std::size_t>(encoded.size()));
    return true;
}
