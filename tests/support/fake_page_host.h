#pragma once
// The window around a page, for page tests: records the routes opened and the cards whose article
// was asked for; a route completes at once, reporting no change.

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

    QStringList routes;
    QStringList entries;    // card ids
    QStringList registered; // the routes hasRoute() knows
};

} // namespace lg::test
