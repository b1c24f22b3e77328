#pragma once
// The window around a page, for page tests: records the routes opened and the cards whose article
// was asked for, the verbs opened and the texts handed to the Reader; a route or a verb page completes at once, reporting no
// change.

#include "pages/page_host.h"

#include <QStringList>

namespace lg::test {

class FakePageHost final : public PageHost {
  public:
    QCoro::Task<bool> openRoute(QString route) override {
        routes.append(route);
        co_return false;
    }
    [[nodiscard]] bool hasRoute(const QString& route) const override { return registered.contains(route); }
    void showEntrySheet(const DeckCard& card) override { entries.append(card.id); }
    QCoro::Task<> openVerbDetail(Conjugation conjugation) override {
        verbs.append(conjugation.verb);
        co_return;
    }
    QCoro::Task<> openReader(QString text) override {
        readerTexts.append(text);
        co_return;
    }

    QStringList routes;
    QStringList entries;    // card ids
    QStringList verbs;      // the verbs whose page was opened
    QStringList readerTexts; // the texts handed to the Reader
    QStringList registered; // the routes hasRoute() knows
};

} // namespace lg::test
