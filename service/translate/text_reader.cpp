#include "translate/text_reader.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QLoggingCategory>
#include <QPainter>
#include <tesseract/baseapi.h>

Q_LOGGING_CATEGORY(lgVision, "lingrove.service.vision")

namespace lg::service {

TextReader::TextReader() : m_api(std::make_unique<tesseract::TessBaseAPI>()) {
    if (m_api->Init(nullptr, "por+eng", tesseract::OEM_DEFAULT) != 0) {
        qCWarning(lgVision) << "tesseract could not load por+eng";
        m_api.reset();
        return;
    }
    m_api->SetPageSegMode(tesseract::PSM_AUTO);
}

TextReader::~TextReader() {
    if (m_api) m_api->End();
}

std::optional<QString> TextReader::read(const QByteArray& imageFile) {
    QBuffer buffer;
    buffer.setData(imageFile);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true); // a phone photo stands as it was taken
    // Decoded at a reduced size where the format allows it (JPEG), scaled afterwards otherwise.
    const QSize size = reader.size();
    if (size.isValid() && std::max(size.width(), size.height()) > kMaxSide)
        reader.setScaledSize(size.scaled(kMaxSide, kMaxSide, Qt::KeepAspectRatio));
    QImage image = reader.read();
    if (image.isNull()) return std::nullopt;
    if (std::max(image.width(), image.height()) > kMaxSide)
        image = image.scaled(kMaxSide, kMaxSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // Transparent pixels over white, as the picture is seen.
    if (image.hasAlphaChannel()) {
        QImage flat(image.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        QPainter painter(&flat);
        painter.drawImage(0, 0, image);
        painter.end();
        image = flat;
    }
    image = image.convertToFormat(QImage::Format_Grayscale8);
    if (!m_api) return QString();
    std::lock_guard lock(m_mutex);
    m_api->SetImage(image.constBits(), image.width(), image.height(), 1, int(image.bytesPerLine()));
    char* text = m_api->GetUTF8Text();
    const QString out = text ? QString::fromUtf8(text) : QString();
    delete[] text;
    m_api->Clear();
    return out;
}

} // namespace lg::service
