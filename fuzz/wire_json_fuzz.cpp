// Replies of the service and records read back from the store files: any bytes must parse
// without a crash, and a record written by toJson must read back as the same record.

#include "core/settings.h"
#include "core/wire/deck_card.h"
#include "core/wire/entry.h"
#include "core/wire/reading.h"
#include "core/wire/stats.h"
#include "core/wire/study.h"
#include "core/wire/translation.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cstdint>
#include <cstdlib>

namespace {

void expect(bool ok, const char* what) {
    if (!ok) {
        fprintf(stderr, "round trip changed a %s\n", what);
        abort();
    }
}

// Written by toJson, read back by fromJson: the same record. Also as compact text where the
// record keeps its own key order on disk.
template <typename T> void roundTripOptional(const QJsonObject& object, const char* what) {
    const std::optional<T> first = T::fromJson(object);
    if (!first)
        return;
    expect(T::fromJson(first->toJson()) == first, what);
    const QJsonDocument text = QJsonDocument::fromJson(first->toJsonText());
    expect(text.isObject() && T::fromJson(text.object()) == first, what);
}

template <typename T> void roundTrip(const QJsonObject& object, const char* what) {
    const T first = T::fromJson(object);
    expect(T::fromJson(first.toJson()) == first, what);
}

void readObject(const QJsonObject& object) {
    roundTripOptional<lg::DeckCard>(object, "DeckCard");
    roundTripOptional<lg::PendingAnswer>(object, "PendingAnswer");
    roundTrip<lg::Translation>(object, "Translation");
    roundTrip<lg::PastTranslation>(object, "PastTranslation");
    roundTrip<lg::LexHit>(object, "LexHit");
    roundTrip<lg::ExamplePair>(object, "ExamplePair");
    roundTrip<lg::Correction>(object, "Correction");
    roundTrip<lg::BrDiff>(object, "BrDiff");

    // Settings are clamped and defaulted when read, so one more write and read must change nothing.
    const lg::Settings settings = lg::Settings::fromJson(object);
    expect(lg::Settings::fromJson(settings.toJson()).toJson() == settings.toJson(), "Settings");

    // Records only read from replies: they must take any shape.
    (void)lg::Entry::tryParse(object);
    (void)lg::Entry::tryParse(QJsonValue(QString::fromUtf8(QJsonDocument(object).toJson())));
    (void)lg::MineCard::fromJson(object);
    (void)lg::Stats::fromJson(object);
    (void)lg::ReadResult::fromJson(object);
    (void)lg::CoachTurn::fromJson(object);
    (void)lg::Bulletin::fromJson(object);
    (void)lg::StartLevel::fromJson(object);
    (void)lg::Scenario::fromJson(object);
    (void)lg::UnitStat::fromJson(object);
    (void)lg::Progress::fromJson(object);
    (void)lg::FormHit::fromJson(object);
    (void)lg::VerbRef::fromJson(object);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray::fromRawData(reinterpret_cast<const char*>(data), int(size)));
    if (document.isObject()) {
        readObject(document.object());
    } else if (document.isArray()) {
        // Deck, queue and history files are arrays of records.
        for (const QJsonValue& element : document.array())
            if (element.isObject())
                readObject(element.toObject());
    }
    return 0;
}
