#pragma once
// Device layers that never touch the machine: a player that records what it is asked to play and
// a notification centre that records what it is asked to show.

#include "services/audio/audio.h"
#include "services/notify/reminders.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace lg::test {

class FakeAudioOutput final : public AudioOutput {
  public:
    using AudioOutput::AudioOutput;
    void stop() override { ++stops; }
    bool play(const QString& source, double rate) override {
        played.append(source);
        rates.append(rate);
        return true;
    }
    bool configure(QString* error) override {
        if (refusal.isEmpty()) return true;
        *error = refusal;
        return false;
    }
    // The current source ends, as when it has played through.
    void finish() { emit finished(); }
    // The current source stops with an error, as without a sound device.
    void fail() {
        emit failed();
        emit finished();
    }

    QStringList played;
    QList<double> rates;
    int stops = 0;
    QString refusal; // non-empty: configure() fails with it
};

class FakeNotificationCenter final : public NotificationCenter {
  public:
    bool available() override {
        ++asked;
        return canShow;
    }
    void show(const ReminderNote& note) override { shown.append(note); }
    // The user clicks the note with this id.
    void click(int id) { emit activated(id); }

    bool canShow = true;
    int asked = 0; // calls to available()
    QList<ReminderNote> shown;
};

} // namespace lg::test
