#pragma once
// What a page asks of the window around it: other pages opened over the shell (with Back), and
// the card article sheet. The window implements it; page tests give a recording fake.

#include "core/wire/deck_card.h"
#include "core/wire/reading.h"

#include <QCoroTask>
#include <QString>

namespace lg {

// Pages opened over the shell by name.
namespace routes {
inline constexpr auto kNews = "news";
inline constexpr auto kSentences = "sentences";
inline constexpr auto kPhrasebook = "phrasebook";
inline constexpr auto kReader = "reader";
inline constexpr auto kNewCard = "newCard";
inline constexpr auto kMyWords = "myWords";
// The Settings page opened over the page that asked for it ("More languages").
inline constexpr auto kSettings = "settings";
} // namespace routes

class PageHost {
  public:
    virtual ~PageHost() = default;
    // Opens the named page over the shell; completes when it is closed, with true when the page
    // reports a change the caller should reload for (a saved new card).
    virtual QCoro::Task<bool> openRoute(QString route) = 0;
    // Whether a page is registered under the name (openRoute of any other only says "Coming soon").
    [[nodiscard]] virtual bool hasRoute(const QString& route) const = 0;
    // Opens the card's article in a sheet.
    virtual void showEntrySheet(const DeckCard& card) = 0;
    // Opens one verb's page over the shell; completes when it is closed.
    virtual QCoro::Task<> openVerbDetail(Conjugation conjugation) = 0;
    // Opens the Reader over the shell with a text to read at once; completes when it is closed.
    virtual QCoro::Task<> openReader(QString text) = 0;
};

} // namespace lg
