#pragma once
// The user's settings: one immutable record, replaced whole on every change.

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <optional>

namespace lg {

struct Settings {
    QStringList courses{QStringLiteral("pt")};
    bool notify = true;
    int startHour = 9;
    int endHour = 18;
    int intervalMin = 15;
    bool quizMode = true;
    QString ui = QStringLiteral("en");
    bool levelAsked = false;
    double textScale = 1.0;
    std::optional<QString> studySet;
    bool ruEnabled = false;

    static constexpr double kMinTextScale = 0.9;
    static constexpr double kMaxTextScale = 1.4;

    [[nodiscard]] static Settings fromJson(const QJsonObject& object);
    [[nodiscard]] QJsonObject toJson() const;
    [[nodiscard]] QString primaryCourse() const;

    // Every argument left unset keeps the old value; clearStudySet wins over studySet.
    struct Changes {
        std::optional<QStringList> courses;
        std::optional<bool> notify;
        std::optional<int> startHour;
        std::optional<int> endHour;
        std::optional<int> intervalMin;
        std::optional<bool> quizMode;
        std::optional<QString> ui;
        std::optional<bool> levelAsked;
        std::optional<double> textScale;
        std::optional<QString> studySet;
        std::optional<bool> ruEnabled;
        bool clearStudySet = false;
    };
    [[nodiscard]] Settings copyWith(const Changes& changes) const;

    friend bool operator==(const Settings&, const Settings&) = default;
};

} // namespace lg
