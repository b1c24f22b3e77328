// Interface-language lookups and the small word helpers beside them.

#include "core/l10n/l10n.h"
#include "data/l10n.h"
#include "data/notifiers.h"

#include <QSignalSpy>
#include <QtTest>

using namespace lg;
using namespace Qt::StringLiterals;

class L10nTest : public QObject {
    Q_OBJECT

    Notifiers m_notifiers;
    L10n m_l10n{m_notifiers};

    void useUi(const QString& ui) { m_notifiers.setSettings(Settings{}.copyWith({.ui = ui})); }

private slots:
    void cleanup() { useUi(u"en"_s); }

    void tFollowsTheInterfaceLanguage_data() {
        QTest::addColumn<QString>("ui");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("pt") << "pt" << "Cards" << u"Cartões"_s;
        QTest::newRow("ru") << "ru" << "Cards" << u"Карточки"_s;
        QTest::newRow("en passes keys unchanged") << "en" << "Cards" << "Cards";
        QTest::newRow("exact match only") << "pt" << "Cards " << "Cards ";
        // "cards" (lower case) is a key of its own, so the case check uses capitals.
        QTest::newRow("case matters") << "pt" << "CARDS" << "CARDS";
        QTest::newRow("unknown text") << "ru" << "Zebra" << "Zebra";
        QTest::newRow("unknown language") << "de" << "Cards" << "Cards";
    }
    void tFollowsTheInterfaceLanguage() {
        QFETCH(QString, ui);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        useUi(ui);
        QCOMPARE(m_l10n.t(text), expected);
        QCOMPARE(m_l10n.lookup(text, ui), expected);
    }

    // A change of language is announced once, and only a change of language.
    void languageChangesAreAnnounced() {
        QSignalSpy spy(&m_l10n, &L10n::languageChanged);
        m_notifiers.setSettings(m_notifiers.settings().copyWith({.textScale = 1.2}));
        QCOMPARE(spy.count(), 0);
        useUi(u"pt"_s);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toString(), u"pt"_s);
        QCOMPARE(m_l10n.language(), u"pt"_s);
        // Two runs side by side each keep their own language.
        Notifiers other;
        const L10n second(other);
        QCOMPARE(second.t(u"Cards"_s), u"Cards"_s);
        QCOMPARE(m_l10n.t(u"Cards"_s), u"Cartões"_s);
    }

    void bothTablesHaveTheSameKeys() {
        const auto& tables = m_l10n.tables();
        QCOMPARE(tables.portuguese().keys().size(), tables.russian().keys().size());
        for (const QString& key : tables.portuguese().keys())
            QVERIFY2(tables.russian().contains(key), qPrintable(key));
    }

    void glossAndSecondLine() {
        useUi(u"ru"_s);
        QCOMPARE(m_l10n.gloss(u"cat"_s, u""_s), u"cat"_s);
        QCOMPARE(m_l10n.gloss(u"cat"_s, std::nullopt), u"cat"_s);
        QCOMPARE(m_l10n.gloss(u"cat"_s, u"кошка"_s), u"кошка"_s);
        QCOMPARE(m_l10n.enSecondLine(u"gato"_s, u"кошка"_s), std::optional<QString>(u"🇷🇺 кошка"_s));
        QCOMPARE(m_l10n.enSecondLine(u"gato"_s, u""_s), std::optional<QString>(u"🇵🇹 gato"_s));
        useUi(u"en"_s);
        QCOMPARE(m_l10n.gloss(u"cat"_s, u"кошка"_s), u"cat"_s);
        QCOMPARE(m_l10n.enSecondLine(u"gato"_s, u"кошка"_s), std::optional<QString>(u"🇵🇹 gato"_s));
        QCOMPARE(m_l10n.enSecondLine(std::nullopt, u"кошка"_s), std::nullopt);
    }

    void tenseNameAddsRussianForRussianReaders() {
        useUi(u"ru"_s);
        QCOMPARE(m_l10n.tenseName(u"presente"_s, u"Presente"_s), u"Presente · настоящее"_s);
        QCOMPARE(m_l10n.tenseName(u"gerundio"_s, u"Gerúndio"_s), u"Gerúndio"_s);
        useUi(u"pt"_s);
        QCOMPARE(m_l10n.tenseName(u"presente"_s, u"Presente"_s), u"Presente"_s);
    }

    void thousands_data() {
        QTest::addColumn<qint64>("n");
        QTest::addColumn<QString>("expected");
        QTest::newRow("below a thousand") << qint64(999) << "0,000";
        QTest::newRow("zero") << qint64(0) << "0,000";
        QTest::newRow("exact") << qint64(1000) << "1,000";
        QTest::newRow("pack figure") << qint64(606035) << "606,000";
        QTest::newRow("examples figure") << qint64(181083) << "181,000";
        QTest::newRow("millions") << qint64(1234567) << "1,234,000";
    }
    void thousands() {
        QFETCH(qint64, n);
        QFETCH(QString, expected);
        QCOMPARE(l10n::_thousands(n), expected);
    }

    // Figures filled into a text are written the reader's way.
    void figuresInTheInterfaceLanguage_data() {
        QTest::addColumn<QString>("ui");
        QTest::addColumn<QString>("count");
        QTest::addColumn<QString>("size");
        QTest::addColumn<QString>("wholeSize");
        QTest::newRow("en") << u"en"_s << u"31,424 · 1,234,567 · 999"_s << u"2.2"_s << u"2"_s;
        QTest::newRow("pt") << u"pt"_s << u"31\u00A0424 · 1\u00A0234\u00A0567 · 999"_s << u"2,2"_s << u"2"_s;
        QTest::newRow("ru") << u"ru"_s << u"31\u00A0424 · 1\u00A0234\u00A0567 · 999"_s << u"2,2"_s << u"2"_s;
    }
    void figuresInTheInterfaceLanguage() {
        QFETCH(QString, ui);
        QFETCH(QString, count);
        QFETCH(QString, size);
        QFETCH(QString, wholeSize);
        QCOMPARE(l10n::count(31424, ui) + u" · "_s + l10n::count(1234567, ui) + u" · "_s + l10n::count(999, ui), count);
        QCOMPARE(l10n::decimal(2.24, ui), size);
        QCOMPARE(l10n::decimal(2.0, ui), wholeSize);
        QCOMPARE(l10n::fill(u"Add ({size} MB), {count} words, {size}"_s, {{u"size", size}, {u"count", u"7"_s}}),
                 u"Add ("_s + size + u" MB), 7 words, "_s + size);
    }
};

QTEST_GUILESS_MAIN(L10nTest)
#include "test_l10n.moc"
