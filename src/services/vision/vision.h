#pragma once
// Pictures: picked from a file or the camera and handed to the service as Base64 text, and one
// private picture per card kept on the device.

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <optional>
#include <stdexcept>

class QWidget;

namespace lg {

class Storage;

// The camera or the picker failed; what() is the platform's reason, shown after
// "Camera unavailable: ".
class PhotoError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// One image file from the camera (true) or the user's pictures (false); none when cancelled.
// Errors raise PhotoError.
QCoro::Task<std::optional<QString>> pickPhoto(bool camera, QWidget* parent = nullptr);
// The file's bytes in standard Base64; raises PhotoError when it cannot be read.
[[nodiscard]] QString encodePhoto(const QString& file);

// "card_<id>.jpg" with every character outside [A-Za-z0-9._-] as "_".
[[nodiscard]] QString cardImageName(const QString& cardId);
[[nodiscard]] std::optional<QString> cardImage(Storage& storage, const QString& cardId);
// Copies the picked file's bytes unchanged; none on any error.
std::optional<QString> saveCardImage(Storage& storage, const QString& cardId, const QString& picked);
void removeCardImage(Storage& storage, const QString& cardId);

} // namespace lg
