#pragma once
// The coach's microphone: one take at a time into a temporary file.

#include <QCoroTask>
#include <QString>

#include <optional>

namespace lg {

// The platform's temporary directory + "/coach_take.m4a".
[[nodiscard]] QString takePath();
// A take shorter than this counts as no recording.
inline constexpr qint64 kMinTakeBytes = 2000;

// The take's file when it exists and holds at least kMinTakeBytes; a shorter one is deleted.
[[nodiscard]] std::optional<QString> keepTake(const QString& path);

// True when recording started; false when there is no microphone or it may not be used.
QCoro::Task<bool> startRecording();
// The take's file when it holds at least kMinTakeBytes; a shorter one is deleted.
QCoro::Task<std::optional<QString>> stopRecording();

} // namespace lg
