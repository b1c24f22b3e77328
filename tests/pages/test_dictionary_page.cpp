// The Dictionary page on an offscreen screen: the deck list follows the field and opens a card,
// the unit, tag and recent rows, the suggestion rows with the form note, the empty state with the
// pack offer and "Look up", Ctrl+F from the shell, plain text for what the learner wrote, and the
// word row's meaning cut after its lines.

#include "data/notifiers.h"
#include "pages/dictionary/dictionary_page.h"
#include "support/app_fixture.h"
#include "support/await.h"
#include "support/fake_page_host.h"
#include "ui/list_row.h"
#include "ui/pill_chip.h"
#include "ui/tone_label.h"
#include "ui/word_row.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QUrlQuery>
#include <QtTest>

using namespace lg;
using namespace lg::test;
using namespace Qt::StringLiterals;

namespace {

// Builds a deck card from the given fields; tags default to none, so a card passed without them
// adds nothing to the tag row.
DeckCard card(const QString& id, const QString& term, const QString& trans, const QString& unit,
              const QStringList& tags = {}) {
    DeckCard c;
    c.id = id;
    c.term = term;
    c.trans = trans;
    c.unit = unit;
    c.tags = tags;
    return c;
}

// Each test gets its own app with a scripted server, the deck saved under course "pt", and a shown
// and started page. The deck is saved before the page is built so that its first list already
// holds the cards.
struct Fixture : AppFixture {
    explicit Fixture(const QList<DeckCard>& deck) {
        // Search requests are answered from the `search` map under "course|q", for example
        // "pt|falei". A key with no entry gives an empty object, which the "zzz" test relies on.
        // Any other path gets a 404.
        server.setHandler([this](const RecordedRequest& r) {
            if (r.path.startsWith("/api/search")) {
                const QUrlQuery query(QUrl(QString::fromUtf8(r.path)));
                const QString key = query.queryItemValue(u"course"_s) + u'|' +
                                    query.queryItemValue(u"q"_s, QUrl::FullyDecoded);
                return ScriptedReply::json(200, QJsonDocument(search.value(key)).toJson(QJsonDocument::Compact));
            }
            return ScriptedReply::json(404, "{\"error\":\"none\"}");
        });
        // An empty deck is never saved; the `bare` fixture relies on that to reach the download
        // state.
        if (!deck.isEmpty()) services->decks().saveDeck(u"pt"_s, deck);
        page = std::make_unique<DictionaryPage>(*services, host);
        page->resize(700, 900);
        page->show();
        page->start();
        page->controller().setTimeLimits(1500, 1500, 1500);
    }

    // Looks a widget up by object name anywhere under the page; it returns null when no such child
    // exists.
    template <typename T = QWidget> T* child(const QString& name) const {
        return page->findChild<T*>(name);
    }
    bool visible(const QString& name) const {
        QWidget* w = child(name);
        // Visibility is judged against the page, so a widget counts as visible only if it and
        // every ancestor up to the page are shown.
        return w && w->isVisibleTo(page.get());
    }
    // Sets the text directly rather than typing keys; the page sees the text change at once,
    // without key events.
    void type(const QString& text) const { child<QLineEdit>(u"dictionarySearch"_s)->setText(text); }
    void suggest(const QString& text) {
        type(text);
        // Waits for the controller's suggestion task to finish, with the trimmed text, so the rows
        // exist before the test reads them.
        QVERIFY(runTask(page->controller().suggest(text.trimmed())).ok());
    }
    QStringList listedTerms() const {
        QStringList out;
        // Terms come from the model's display role, in model order. After filtering, this is the
        // list the learner sees.
        for (int i = 0; i < page->model().rowCount(); ++i)
            out.append(page->model().data(page->model().index(i), Qt::DisplayRole).toString());
        return out;
    }
    // The visible chips of a row, in order.
    QStringList chips(const QString& row) const {
        QList<PillChip*> all = child(row)->findChildren<PillChip*>();
        // `findChildren` gives no on-screen order, so the chips are sorted by x to read them left
        // to right.
        std::sort(all.begin(), all.end(), [](PillChip* a, PillChip* b) { return a->x() < b->x(); });
        QStringList out;
        for (PillChip* chip : all)
            if (chip->isVisibleTo(page.get())) out.append(chip->text());
        return out;
    }
    QList<WordRow*> hitRows() const {
        QList<WordRow*> out;
        // Only visible hit rows count, so a row that exists but is hidden is left out.
        for (WordRow* row : page->findChildren<WordRow*>(u"hitRow"_s))
            if (row->isVisibleTo(page.get())) out.append(row);
        return out;
    }

    // `host` records the entries the page opens. It is declared before `page`, so it is destroyed
    // after it and outlives the page that holds it.
    FakePageHost host;
    QHash<QString, QJsonObject> search;
    std::unique_ptr<DictionaryPage> page;
};

// Two "basics" cards share one tag, "comida" has none, and "zeta" is a unit with no known title.
// p4's term is markup, to check that it is shown as plain text.
const QList<DeckCard> kDeck{card(u"p1"_s, u"gato"_s, u"cat"_s, u"basics"_s, {u"animal"_s}),
                            card(u"p2"_s, u"cão"_s, u"dog"_s, u"basics"_s, {u"animal"_s}),
                            card(u"p3"_s, u"pão"_s, u"bread"_s, u"comida"_s),
                            card(u"p4"_s, u"<b>negrito</b>"_s, u"bold"_s, u"zeta"_s)};

} // namespace

class DictionaryPageTest : public QObject {
    Q_OBJECT

  private slots:
    void deckListFollowsTheFieldAndOpensTheCard() {
        Fixture f(kDeck);
        QCOMPARE(f.listedTerms(), (QStringList{u"gato"_s, u"cão"_s, u"pão"_s, u"<b>negrito</b>"_s}));
        // Unaccented "cao" finds "cão", so matching ignores diacritics.
        f.type(u"cao"_s);
        QCOMPARE(f.listedTerms(), QStringList{u"cão"_s});
        QVERIFY(f.visible(u"deckList"_s));
        // A click on the row opens its article and puts it first among the recent cards.
        auto* list = f.child<QListView>(u"deckList"_s);
        // Pending events are handled first so that the view has laid out its rows before the row
        // rectangle is read.
        QApplication::processEvents();
        const QRect rect = list->visualRect(f.page->model().index(0));
        QVERIFY(rect.isValid());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center() - QPoint(rect.width() / 4, 0));
        // The one row left is p2, so its id is what the host is asked to open.
        QCOMPARE(f.host.entries, QStringList{u"p2"_s});
        QCOMPARE(f.services->lookups().lookupHistory(), QStringList{u"p2"_s});
        f.type(QString());
        // Clearing the field brings back all four cards.
        QCOMPARE(f.listedTerms().size(), 4);
    }

    void unitTagAndRecentRows() {
        Fixture f(kDeck);
        // Units by their titles, never their ids; a unit this program does not know keeps its name.
        QCOMPARE(f.chips(u"unitRow"_s), (QStringList{u"All"_s, u"Basics"_s, u"Food"_s, u"Zeta"_s}));
        // The tag appears once even though two cards carry it.
        QCOMPARE(f.chips(u"tagRow"_s), QStringList{u"#animal"_s});
        QVERIFY(!f.visible(u"recentStrip"_s));

        // A unit chip filters; its tags stay; "All" again lists everything.
        PillChip* comida = nullptr;
        for (PillChip* chip : f.child(u"unitRow"_s)->findChildren<PillChip*>())
            if (chip->text() == u"Food") comida = chip;
        QVERIFY(comida);
        QTest::mouseClick(comida, Qt::LeftButton);
        QCOMPARE(f.listedTerms(), QStringList{u"pão"_s});
        // "pão" has no tags, so the whole tag row is hidden.
        QVERIFY(!f.visible(u"tagRow"_s)); // no tags in that unit
        // One unit chip is marked at a time, however they were clicked.
        const auto marked = [&f] {
            QStringList out;
            for (PillChip* chip : f.child(u"unitRow"_s)->findChildren<PillChip*>())
                if (chip->isVisibleTo(f.page.get()) && chip->isChecked()) out.append(chip->text());
            return out;
        };
        QCOMPARE(marked(), QStringList{u"Food"_s});
        QTest::mouseClick(f.child<PillChip>(u"unitAll"_s), Qt::LeftButton);
        QCOMPARE(f.listedTerms().size(), 4);
        QCOMPARE(marked(), QStringList{u"All"_s});
        // Tab goes from the field through the chips, as drawn, to the list: the chips are made
        // after the list but come before it.
        {
            QStringList order;
            QWidget* w = f.child<QLineEdit>(u"dictionarySearch"_s);
            // Walks at most 40 steps of the focus chain, so that a chain that never reaches the
            // list still ends.
            for (int i = 0; i < 40 && w; ++i) {
                w = w->nextInFocusChain();
                if (auto* chip = qobject_cast<PillChip*>(w); chip && chip->isVisibleTo(f.page.get()))
                    order.append(chip->text());
                if (w == f.child(u"deckList"_s)) break;
            }
            QCOMPARE(order, (QStringList{u"All"_s, u"Basics"_s, u"Food"_s, u"Zeta"_s, u"#animal"_s}));
        }

        // Favourites bring their chip; opened cards fill the strip, which typing hides.
        f.services->favorites().toggleFavorite(u"p1"_s);
        // The star chip counts favourites (one here) and comes before the tags.
        QCOMPARE(f.chips(u"tagRow"_s), (QStringList{u"★ 1"_s, u"#animal"_s}));
        // The favourites filter stays in reach in a unit without tags, so it can be turned off.
        f.page->controller().toggleFavOnly();
        QTest::mouseClick(comida, Qt::LeftButton);
        // With favourites-only on and "Food" picked, no card qualifies, since p1 is in "basics".
        // The star chip still shows, so the filter can be switched off.
        QCOMPARE(f.listedTerms(), QStringList());
        QCOMPARE(f.chips(u"tagRow"_s), QStringList{u"★ 1"_s});
        // Favourites-only is switched off and "All" is picked again, so later checks start
        // unfiltered.
        f.page->controller().toggleFavOnly();
        QTest::mouseClick(f.child<PillChip>(u"unitAll"_s), Qt::LeftButton);
        // Opening a card through the controller alone is enough to fill the recent strip.
        f.page->controller().openCard(kDeck.at(3));
        QVERIFY(f.visible(u"recentStrip"_s));
        QList<ListRow*> tiles = f.child(u"recentStrip"_s)->findChildren<ListRow*>();
        QCOMPARE(tiles.size(), 1);
        // The learner's own text shows as typed.
        ToneLabel* term = tiles.first()->line(0);
        QCOMPARE(term->text(), u"<b>negrito</b>"_s);
        QCOMPARE(term->textFormat(), Qt::PlainText);
        // Any typed text hides both the recent strip and the unit row.
        f.type(u"gato"_s);
        QVERIFY(!f.visible(u"recentStrip"_s));
        QVERIFY(!f.visible(u"unitRow"_s));
    }

    void suggestionsWithTheFormNote() {
        Fixture f(kDeck);
        QJsonArray words{QJsonObject{{u"term"_s, u"falar"_s}, {u"trans"_s, u"to speak"_s}, {u"pos"_s, u"verb"_s}},
                         QJsonObject{{u"term"_s, u"<i>fala</i>"_s}, {u"trans"_s, u"speech"_s}, {u"gender"_s, u"f"_s},
                                     {u"pos"_s, u"noun"_s}}};
        // The reply carries two words and a `from_form` object; the header is built from that
        // object, and the word rows from `words`.
        f.search.insert(u"pt|falei"_s,
                        QJsonObject{{u"words"_s, words},
                                    {u"from_form"_s, QJsonObject{{u"form"_s, u"falei"_s}, {u"word"_s, u"falar"_s},
                                                                 {u"kind"_s, u"verb"_s}}}});
        f.suggest(u"falei"_s);
        QVERIFY(f.visible(u"suggestionArea"_s));
        // The header joins the typed form, the base word and the kind, as "«falei» → falar · verb
        // form".
        QCOMPARE(f.child<ToneLabel>(u"hitsHeader"_s)->text(), u"«falei» → falar · verb form"_s);
        QVERIFY(!f.visible(u"offlineBadge"_s));
        const QList<WordRow*> rows = f.hitRows();
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(0)->headword(), u"falar"_s);
        QCOMPARE(rows.at(0)->tagline(), u"verb"_s);
        QCOMPARE(rows.at(0)->meaning(), u"to speak"_s);
        QCOMPARE(rows.at(1)->headword(), u"<i>fala</i>"_s);
        // Gender goes in parentheses before the part of speech, with two spaces between them; the
        // first row has no gender, so only "verb" shows.
        QCOMPARE(rows.at(1)->tagline(), u"(f)  noun"_s);
        QCOMPARE(rows.at(1)->findChild<ToneLabel*>(u"wordRowHeadword"_s)->textFormat(), Qt::PlainText);
        // With hits shown, the "Look up" button stays hidden.
        QVERIFY(!f.visible(u"lookUpButton"_s));
    }

    void emptyStateOffersThePackAndTheLookUp() {
        Fixture f(kDeck);
        // No "pt|zzz" entry exists, so the search returns nothing and the empty state is shown.
        f.suggest(u"zzz"_s);
        QVERIFY(f.visible(u"notFound"_s));
        QCOMPARE(f.child<ToneLabel>(u"notFound"_s)->text(), u"Not in the deck or the dictionary."_s);
        double megabytes = 0;
        // The expected size comes from the catalogue's "en" pack and is formatted to one decimal
        // place, as the button text is.
        for (const PackInfo& pack : f.services->dictionary().packCatalogue())
            if (pack.id == u"en") megabytes = pack.megabytes;
        QCOMPARE(f.child<QPushButton>(u"packOfferButton"_s)->text(),
                 u"Add the English dictionary (%1 MB)"_s.arg(QString::number(megabytes, 'f', 1)));
        QCOMPARE(f.child<QPushButton>(u"lookUpButton"_s)->text(), u"Look up «zzz»"_s);
        QVERIFY(f.hitRows().isEmpty());

        // Filters that leave nothing, and a device without the deck.
        f.type(QString());
        // No card has this unit, so the filtered list is empty while the field is blank.
        f.page->controller().pickUnit(u"nowhere"_s);
        QVERIFY(f.visible(u"nothingMatches"_s));
        // A second fixture with no saved deck shows the download button in place of the list.
        Fixture bare({});
        QVERIFY(bare.visible(u"downloadDeck"_s));
        QCOMPARE(bare.child<QPushButton>(u"downloadDeck"_s)->text(), u"Download the deck"_s);
    }

    void ctrlFFromTheShellFocusesTheField() {
        Fixture f(kDeck);
        // `hasFocus` holds only in the active window, so the page is made active and the test
        // waits for that before moving focus.
        QApplication::setActiveWindow(f.page.get());
        QVERIFY(QTest::qWaitForWindowActive(f.page.get()));
        f.child<QListView>(u"deckList"_s)->setFocus();
        // Bumping the notifier's focus tick stands in for the shell's Ctrl+F. Focus is checked
        // straight after, so the field must take it without an event loop turn.
        f.services->notifiers().bumpFocusSearchTick();
        QVERIFY(f.child<QLineEdit>(u"dictionarySearch"_s)->hasFocus());
    }

    void wordRowCutsTheMeaningAfterItsLines() {
        ClampedText text(14, Tone::muted);
        const QString meaning = u"one two three four five six seven eight nine ten eleven twelve thirteen"_s;
        // Allows at most two lines. At width 120 the thirteen words wrap past two lines, so the
        // second line is cut and ends with "…".
        text.setText(meaning, 2);
        const QStringList lines = text.linesAt(120);
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines.last().endsWith(u"…"_s));
        text.setText(meaning, 1);
        // With one line allowed and width 4000, the whole text fits uncut on one line.
        QCOMPARE(text.linesAt(4000), QStringList{meaning});
        // The height depends on the line limit and not on the width, so a one-line text is as tall
        // at 120 as at 4000.
        QCOMPARE(text.heightForWidth(120), text.heightForWidth(4000));
        text.setText(u"a\nb\nc"_s, 3);
        // Explicit newlines start new lines, and three lines fit a limit of three.
        QCOMPARE(text.linesAt(400), (QStringList{u"a"_s, u"b"_s, u"c"_s}));
    }
};

// Builds the application that the widgets need and runs every private slot as a test. The moc
// include is needed because the QObject class is declared in this file.
QTEST_MAIN(DictionaryPageTest)
#include "test_dictionary_page.moc"
