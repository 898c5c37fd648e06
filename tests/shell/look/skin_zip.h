// Skin files for the window tests: a ZIP archive of stored entries written by hand (so that a
// test can give an entry any name) and BMP pictures.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QSize>
#include <utility>
#include <vector>

namespace vq::test {

QByteArray StoredZip(const std::vector<std::pair<QByteArray, QByteArray>>& entries);
// A BMP picture of one colour.
QByteArray Bitmap(QSize size, QColor color);

} // namespace vq::test
