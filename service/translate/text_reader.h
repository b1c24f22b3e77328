#pragma once
// Text in a photo, read by tesseract (Portuguese and English models). The photo is scaled down
// first: a phone's 12-megapixel picture costs seconds at full size and reads no better.

#include <QByteArray>
#include <QString>
#include <memory>
#include <mutex>
#include <optional>

namespace tesseract {
class TessBaseAPI;
}

namespace lg::service {

class TextReader {
  public:
    TextReader();
    ~TextReader();

    [[nodiscard]] bool isOpen() const { return bool(m_api); }
    // The text of an image file's bytes (any format Qt reads); none when they are not an image.
    [[nodiscard]] std::optional<QString> read(const QByteArray& imageFile);

    static constexpr int kMaxSide = 2000; // pixels, longest side

  private:
    std::unique_ptr<tesseract::TessBaseAPI> m_api;
    std::mutex m_mutex; // one recognition at a time per engine
};

} // namespace lg::service
