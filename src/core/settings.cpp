#include "core/settings.h"

#include "core/wire/readers.h"

#include <QJsonArray>
#include <algorithm>

namespace lg {

namespace {

double clampScale(double value) {
    return std::clamp(value, Settings::kMinTextScale, Settings::kMaxTextScale);
}

} // namespace

Settings Settings::fromJson(const QJsonObject& o) {
    Settings s;
    if (const QJsonValue v = o.value(u"courses"); v.isArray()) {
        s.courses.clear();
        for (const QJsonValue& c : v.toArray())
            s.courses.append(jsonToText(c));
    }
    if (const QJsonValue v = o.value(u"notify"); v.isBool())
        s.notify = v.toBool();
    s.startHour = intOr(o.value(u"startHour"), s.startHour);
    s.endHour = intOr(o.value(u"endHour"), s.endHour);
    s.intervalMin = intOr(o.value(u"intervalMin"), s.intervalMin);
    if (const QJsonValue v = o.value(u"quizMode"); v.isBool())
        s.quizMode = v.toBool();
    s.ui = textOr(o.value(u"ui"), s.ui);
    if (const QJsonValue v = o.value(u"levelAsked"); v.isBool())
        s.levelAsked = v.toBool();
    if (const QJsonValue v = o.value(u"textScale"); v.isDouble())
        s.textScale = clampScale(v.toDouble());
    s.studySet = optText(o.value(u"studySet"));

    // Older files said "moreLangs"; before that, a Russian interface implied Russian was offered.
    if (const QJsonValue v = o.value(u"ruEnabled"); v.isBool())
        s.ruEnabled = v.toBool();
    else if (const QJsonValue old = o.value(u"moreLangs"); old.isBool())
        s.ruEnabled = old.toBool();
    else
        s.ruEnabled = textOr(o.value(u"ui"), QStringLiteral("en")) == u"ru";
    return s;
}

QJsonObject Settings::toJson() const {
    QJsonObject o;
    o.insert(u"courses", QJsonArray::fromStringList(courses));
    o.insert(u"notify", notify);
    o.insert(u"startHour", startHour);
    o.insert(u"endHour", endHour);
    o.insert(u"intervalMin", intervalMin);
    o.insert(u"quizMode", quizMode);
    o.insert(u"ui", ui);
    o.insert(u"levelAsked", levelAsked);
    o.insert(u"textScale", textScale);
    o.insert(u"studySet", optToJson(studySet));
    o.insert(u"ruEnabled", ruEnabled);
    return o;
}

QString Settings::primaryCourse() const {
    return courses.isEmpty() ? QStringLiteral("pt") : courses.first();
}

Settings Settings::copyWith(const Changes& c) const {
    Settings s = *this;
    if (c.courses)
        s.courses = *c.courses;
    if (c.notify)
        s.notify = *c.notify;
    if (c.startHour)
        s.startHour = *c.startHour;
    if (c.endHour)
        s.endHour = *c.endHour;
    if (c.intervalMin)
        s.intervalMin = *c.intervalMin;
    if (c.quizMode)
        s.quizMode = *c.quizMode;
    if (c.ui)
        s.ui = *c.ui;
    if (c.levelAsked)
        s.levelAsked = *c.levelAsked;
    if (c.textScale)
        s.textScale = clampScale(*c.textScale);
    if (c.studySet)
        s.studySet = c.studySet;
    if (c.ruEnabled)
        s.ruEnabled = *c.ruEnabled;
    if (c.clearStudySet)
        s.studySet.reset();
    return s;
}

} // namespace lg
