// The Dictionary page's deck filter on every keystroke: the query folded against each card of the
// deck, scored and sorted, the list model replaced and the rows in view laid out and painted, as
// the page does before the next frame. Types a few realistic queries letter by letter (then
// deletes them again) over the Portuguese deck and prints the median and the worst keystroke.
//
//   bench_deck_filter [--content DIR] [--rounds N]
// The deck is content/deck/pt/*.json (1,120 cards); synthetic cards of the same shape when absent.

#include "data/notifiers.h"
#include "pages/dictionary/dictionary_page.h"
#include "pages/page_host.h"
#include "services/app_services.h"
#include "ui/fonts.h"
#include "ui/icons.h"
#include "ui/theme.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QListView>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace lg;
using namespace Qt::StringLiterals;

namespace {

class NoHost final : public PageHost {
  public:
    QCoro::Task<bool> openRoute(QString) override { co_return false; }
    [[nodiscard]] bool hasRoute(const QString&) const override { return false; }
    void showEntrySheet(const DeckCard&) override {}
    QCoro::Task<> openVerbDetail(Conjugation) override { co_return; }
    QCoro::Task<> openReader(QString) override { co_return; }
};

QList<DeckCard> realDeck(const QString& content) {
    QList<DeckCard> deck;
    QDir dir(content + u"/deck/pt"_s);
    for (const QString& name : dir.entryList({u"*.json"_s}, QDir::Files, QDir::Name)) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly)) continue;
        for (const QJsonValue& value : QJsonDocument::fromJson(file.readAll()).array())
            if (auto card = DeckCard::fromJson(value.toObject())) deck.append(*card);
    }
    return deck;
}

// Cards shaped like the deck's: a term of one to three words, English and Russian meanings, an
// example sentence on most, a unit and a tag or two.
QList<DeckCard> syntheticDeck(int size) {
    static const QStringList syllables{u"ca"_s, u"sa"_s, u"ga"_s, u"to"_s, u"pão"_s, u"ção"_s, u"mu"_s, u"lher"_s,
                                       u"bo"_s, u"ni"_s, u"ta"_s, u"ri"_s, u"fé"_s, u"do"_s, u"ma"_s};
    static const QStringList units{u"basics"_s, u"comida"_s, u"casa"_s, u"verbos"_s, u"frases"_s, u"tempo"_s};
    QList<DeckCard> deck;
    for (int i = 0; i < size; ++i) {
        DeckCard card;
        card.id = u"pt-%1"_s.arg(i);
        QStringList words;
        for (int w = 0; w <= i % 3; ++w)
            words.append(syllables.at((i * 7 + w * 3) % syllables.size()) + syllables.at((i * 11 + w) % syllables.size()));
        card.term = words.join(u' ');
        card.trans = u"meaning number %1, a thing"_s.arg(i);
        card.transRu = u"значение %1"_s.arg(i);
        if (i % 4) card.exT = u"Uma frase de exemplo com "_s + card.term + u" no meio."_s;
        card.unit = units.at(i % units.size());
        card.tags = {u"tag%1"_s.arg(i % 30)};
        card.freq = (i * 37) % 5000;
        deck.append(card);
    }
    return deck;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QString content = QStringLiteral(LINGROVE_CONTENT);
    int rounds = 5;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args.at(i) == u"--content") content = args.at(i + 1);
        if (args.at(i) == u"--rounds") rounds = std::max(1, args.at(i + 1).toInt());
    }
    installFonts();
    loadIconFont();
    applyTheme(app, false, 1.0);

    QTemporaryDir dir;
    AppServicesConfig config;
    config.serviceUrl = u"http://127.0.0.1:9"_s;
    config.dataDir = dir.path();
    AppServices services(std::move(config));
    QList<DeckCard> deck = realDeck(content);
    const bool synthetic = deck.isEmpty();
    if (synthetic) deck = syntheticDeck(1120);
    services.decks().saveDeck(u"pt"_s, deck);

    NoHost host;
    DictionaryPage page(services, host);
    page.resize(900, 900);
    page.show();
    page.start();
    auto* list = page.findChild<QListView*>(u"deckList"_s);
    QCoreApplication::processEvents();

    const QStringList queries{u"gato"_s, u"obrigado"_s, u"casa de banho"_s, u"pequeno-almoço"_s, u"кот"_s,
                              u"to work"_s, u"ção"_s};
    std::vector<double> times;
    QElapsedTimer clock;
    for (int round = 0; round < rounds; ++round) {
        for (const QString& query : queries) {
            // Letter by letter, then back to an empty field.
            QStringList steps;
            for (int n = 1; n <= query.size(); ++n) steps.append(query.left(n));
            for (int n = query.size() - 1; n >= 0; --n) steps.append(query.left(n));
            for (const QString& typed : steps) {
                clock.start();
                page.controller().onTyped(typed);
                // What the frame needs: posted layout requests, the list's first rows, the paint.
                QCoreApplication::sendPostedEvents();
                list->doItemsLayout();
                list->viewport()->repaint();
                times.push_back(double(clock.nsecsElapsed()) / 1e6);
            }
        }
    }
    std::sort(times.begin(), times.end());
    const double median = times.at(times.size() / 2);
    const double p95 = times.at(std::min(times.size() - 1, times.size() * 95 / 100));
    std::printf("deck: %lld cards (%s)\n", static_cast<long long>(deck.size()), synthetic ? "synthetic" : "content/deck/pt");
    std::printf("keystrokes: %zu\nmedian: %.2f ms\np95: %.2f ms\nworst: %.2f ms\n", times.size(), median, p95,
                times.back());
    return 0;
}
