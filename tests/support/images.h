#pragma once
// A small picture file's bytes, for tests that store, send or show pictures.

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>

namespace lg::test {

inline QByteArray pngBytes(QColor colour, int width = 8, int height = 6) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace lg::test
