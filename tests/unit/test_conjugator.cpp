// The conjugation engine over the real hunspell dictionaries: regular paradigms and their spelling
// changes, the irregular families, forms that belong to several verbs, the independent hand-written
// table, and hunspell pt_PT accepting every simple form of the commonest verbs.

#include "lang/hunspell/speller.h"
#include "lang/verbs/verb_catalogue.h"

#include <QFile>
#include <QJsonArray>
#include <QTest>

using namespace lg::verbs;

namespace {

// Loads the catalogue once per test process through a function-local static initialised by a
// lambda, so every case shares one engine. A load failure ends the whole run through qFatal with
// the loader's message, since no case can do anything without the engine. Both source directories
// come from build-time macros.
const VerbCatalogue& catalogue() {
    static const VerbCatalogue loaded = [] {
        VerbCatalogue c;
        QString error;
        if (!c.load(VerbCatalogue::standardSources(QStringLiteral(LINGROVE_CONTENT_DIR),
                                                   QStringLiteral(LINGROVE_BUILT_PACKS)),
                    &error))
            qFatal("engine did not load: %s", qPrintable(error));
        return c;
    }();
    return loaded;
}

// Reads each person 0..kPersons-1 of one tense and joins them with '|', so an empty slot still
// shows as an empty field. That is why the imperativo rows below start with a bar:
// "|fala|fale|falemos|falem" has nothing in its first field.
QString forms(const VerbTable& t, const QString& tense) {
    QStringList out;
    for (int p = 0; p < kPersons; ++p) out.append(t.form(tense, p));
    return out.join(u'|');
}

// Renders each match as "verb tense person" and joins them with ", ", the shape of the expected
// strings in formsOfSeveralVerbs_data. A comparison therefore checks the order of the matches as
// well as their content; non-finite forms carry person -1, as in "pôr gerundio -1".
QString describe(const QList<FormMatch>& matches) {
    QStringList out;
    for (const FormMatch& m : matches) out.append(m.verb + u' ' + m.tense + u' ' + QString::number(m.person));
    return out.join(QStringLiteral(", "));
}

} // namespace

// Each private slot is one Qt Test case, and a slot ending in _data supplies the rows for the slot
// of the same name. Every case reads the shared catalogue() instead of loading its own.
class TestConjugator : public QObject {
    Q_OBJECT

  private slots:
    // Each row gives a verb, a tense key and the expected forms joined the way forms() joins them.
    // The rows cover the three regular conjugations (falar, comer, partir), stems that change
    // spelling, irregular families, and forms such as "deem", "veem" and "para" that carry no
    // accent.
    void paradigms_data() {
        QTest::addColumn<QString>("verb");
        QTest::addColumn<QString>("tense");
        QTest::addColumn<QString>("expected");
        const QList<std::array<const char*, 3>> rows{
            {"falar", "presente", "falo|falas|fala|falamos|falam"},
            {"falar", "pps", "falei|falaste|falou|falámos|falaram"},
            {"falar", "imperfeito", "falava|falavas|falava|falávamos|falavam"},
            {"falar", "futuro", "falarei|falarás|falará|falaremos|falarão"},
            {"falar", "presente_conj", "fale|fales|fale|falemos|falem"},
            {"falar", "imperfeito_conj", "falasse|falasses|falasse|falássemos|falassem"},
            {"falar", "futuro_conj", "falar|falares|falar|falarmos|falarem"},
            {"falar", "imperativo", "|fala|fale|falemos|falem"},
            {"comer", "presente", "como|comes|come|comemos|comem"},
            {"comer", "pps", "comi|comeste|comeu|comemos|comeram"},
            {"comer", "condicional", "comeria|comerias|comeria|comeríamos|comeriam"},
            {"partir", "presente", "parto|partes|parte|partimos|partem"},
            {"partir", "pps", "parti|partiste|partiu|partimos|partiram"},
            {"partir", "presente_conj", "parta|partas|parta|partamos|partam"},
            // Spelling changes before e and before a/o.
            {"chegar", "pps", "cheguei|chegaste|chegou|chegámos|chegaram"},
            {"ficar", "presente_conj", "fique|fiques|fique|fiquemos|fiquem"},
            {"começar", "pps", "comecei|começaste|começou|começámos|começaram"},
            {"conhecer", "presente", "conheço|conheces|conhece|conhecemos|conhecem"},
            {"proteger", "presente_conj", "proteja|protejas|proteja|protejamos|protejam"},
            {"distinguir", "presente", "distingo|distingues|distingue|distinguimos|distinguem"},
            // Families and today's spelling.
            {"compor", "pps", "compus|compuseste|compôs|compusemos|compuseram"},
            {"desfazer", "presente", "desfaço|desfazes|desfaz|desfazemos|desfazem"},
            {"dar", "presente_conj", "dê|dês|dê|demos|deem"},
            {"ver", "presente", "vejo|vês|vê|vemos|veem"},
            {"ler", "presente", "leio|lês|lê|lemos|leem"},
            {"passear", "presente", "passeio|passeias|passeia|passeamos|passeiam"},
            {"preferir", "presente", "prefiro|preferes|prefere|preferimos|preferem"},
            {"parar", "presente", "paro|paras|para|paramos|param"},
            {"ir", "imperativo", "|vai|vá|vamos|vão"},
        };
        // The structured binding unpacks the three C strings. The row name "verb tense" makes each
        // case report on its own, and fromUtf8 is needed because the accented forms are UTF-8 in
        // the source.
        for (const auto& [verb, tense, expected] : rows)
            QTest::addRow("%s %s", verb, tense) << QString::fromUtf8(verb) << QString::fromUtf8(tense)
                                                 << QString::fromUtf8(expected);
    }
    void paradigms() {
        QFETCH(QString, verb);
        QFETCH(QString, tense);
        QFETCH(QString, expected);
        // conjugate gives an empty optional for a word it does not know as a verb. QVERIFY2
        // returns from the case with the verb as its message before *table could be dereferenced.
        const std::optional<VerbTable> table = catalogue().engine().conjugate(verb);
        QVERIFY2(table, qPrintable(verb));
        QCOMPARE(forms(*table, tense), expected);
    }

    void compoundTensesAndNonFiniteForms() {
        // verbJson returns the catalogue's answer object for a verb. Under "conj", each tense is
        // an array indexed by person, while the participle and the gerund are plain strings.
        const std::optional<QJsonObject> answer = catalogue().verbJson(QStringLiteral("pagar"));
        QVERIFY(answer);
        const QJsonObject conj = answer->value(u"conj").toObject();
        QCOMPARE(conj.value(u"participio").toString(), QStringLiteral("pago"));
        QCOMPARE(conj.value(u"gerundio").toString(), QStringLiteral("pagando"));
        // Compound tenses are an auxiliary plus the participle: "tenho pago" at person 0,
        // "tínhamos pago" at person 3. futuro_prox is a form of ir plus the infinitive ("vão
        // pagar" at person 4), and person 0 of the imperative is an empty string.
        QCOMPARE(conj.value(u"ppc").toArray().at(0).toString(), QStringLiteral("tenho pago"));
        QCOMPARE(conj.value(u"mais_que_perfeito").toArray().at(3).toString(), QStringLiteral("tínhamos pago"));
        QCOMPARE(conj.value(u"futuro_prox").toArray().at(4).toString(), QStringLiteral("vão pagar"));
        QCOMPARE(conj.value(u"imperativo").toArray().at(0).toString(), QString());
        // The regular participle stays a form of the verb; "aberto" is the only one of abrir.
        QVERIFY(catalogue().engine().analyse(QStringLiteral("pagado")).contains(
            FormMatch{QStringLiteral("pagar"), QStringLiteral("participio"), -1}));
        // participles is a list. abrir must have exactly one entry, while for escrever only the
        // first entry is checked, so more entries may follow "escrito".
        QCOMPARE(catalogue().engine().conjugate(QStringLiteral("abrir"))->participles,
                 QStringList{QStringLiteral("aberto")});
        QCOMPARE(catalogue().engine().conjugate(QStringLiteral("escrever"))->participles.value(0),
                 QStringLiteral("escrito"));
    }

    // Queries are normalised before lookup. The reflexive "lembrar-se" keeps its own entry and
    // gloss but is conjugated like its base. Unaccented "por" resolves to "pôr", and " Falar "
    // loses its spaces and capital. A noun ("casa") or an empty string gets no answer at all.
    void queriesNameVerbs() {
        const VerbCatalogue& c = catalogue();
        QCOMPARE(c.verbJson(QStringLiteral("lembrar-se"))->value(u"verb").toString(), QStringLiteral("lembrar-se"));
        // Its own meaning, not its base's ("lembrar": to remind).
        QVERIFY2(c.verbJson(QStringLiteral("lembrar-se"))->value(u"gloss").toString().contains(u"remember"),
                 qPrintable(c.verbJson(QStringLiteral("lembrar-se"))->value(u"gloss").toString()));
        QCOMPARE(c.verbJson(QStringLiteral("lembrar-se"))->value(u"conj").toObject().value(u"presente").toArray().at(0),
                 QStringLiteral("lembro"));
        QCOMPARE(c.verbJson(QStringLiteral("por"))->value(u"verb").toString(), QStringLiteral("pôr"));
        QCOMPARE(c.verbJson(QStringLiteral(" Falar "))->value(u"verb").toString(), QStringLiteral("falar"));
        QVERIFY(!c.verbJson(QStringLiteral("casa")));
        QVERIFY(!c.verbJson(QString()));
    }

    // Expected matches are listed in the order analyse returns them. "for" gives persons 0 and 2
    // of the future subjunctive of both ser and ir. The accented "falámos" is only a preterite
    // while "falamos" is only a present. Case is ignored ("Cheguei"), and a joined pronoun is
    // stripped ("lembro-me" matches lembrar). An empty expectation means analyse finds nothing.
    void formsOfSeveralVerbs_data() {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("expected");
        QTest::newRow("fui") << "fui" << "ser pps 0, ir pps 0";
        QTest::newRow("vimos") << "vimos" << "ver pps 3, vir presente 3";
        QTest::newRow("for") << "for" << "ser futuro_conj 0, ser futuro_conj 2, ir futuro_conj 0, ir futuro_conj 2";
        QTest::newRow("falámos") << "falámos" << "falar pps 3";
        QTest::newRow("falamos") << "falamos" << "falar presente 3";
        QTest::newRow("cheguei") << "Cheguei" << "chegar pps 0";
        QTest::newRow("pondo") << "pondo" << "pôr gerundio -1";
        QTest::newRow("lembro-me") << "lembro-me" << "lembrar presente 0";
        QTest::newRow("no verb") << "porque" << "";
        QTest::newRow("blank") << "  " << "";
    }
    void formsOfSeveralVerbs() {
        QFETCH(QString, form);
        QFETCH(QString, expected);
        QList<FormMatch> matches = catalogue().engine().analyse(form);
        // Only the verbs the case is about: "vimos" is also a form of rarer verbs.
        const QStringList named = [&] {
            QStringList v;
            for (const QString& part : expected.split(QStringLiteral(", "), Qt::SkipEmptyParts))
                v.append(part.section(u' ', 0, 0));
            return v;
        }();
        // Matches are filtered only when some verb is named. For "porque" and blank input the
        // expected string is empty, so the unfiltered result must itself be empty.
        if (!named.isEmpty())
            matches.removeIf([&](const FormMatch& m) { return !named.contains(m.verb); });
        QCOMPARE(describe(matches), expected);
    }

    // Every verb listed has the main tenses and its non-finite forms, and no form with a joined
    // pronoun; forms of other verbs, other parts of speech and other spellings are no verbs.
    void everyVerbConjugates() {
        const Conjugator& engine = catalogue().engine();
        QStringList faults;
        for (const QString& verb : engine.verbs()) {
            const std::optional<VerbTable> t = engine.conjugate(verb);
            QString fault;
            // A missing table, an empty participle list or an empty gerund is recorded. Later
            // checks may overwrite fault, so each verb reports only the last problem found.
            if (!t || t->participles.isEmpty() || t->gerund.isEmpty()) fault = QStringLiteral("no participle or gerund");
            for (const QString& tense : {QStringLiteral("presente"), QStringLiteral("pps"), QStringLiteral("futuro")}) {
                // PersonForms holds one list of forms per person, since a person may have more
                // than one form. A tense counts as absent when the list of every person is empty,
                // or when the tense key is missing and value() returns an empty PersonForms.
                const PersonForms persons = t ? t->tenses.value(tense) : PersonForms{};
                if (std::all_of(persons.begin(), persons.end(), [](const QStringList& forms) { return forms.isEmpty(); }))
                    fault = QStringLiteral("no ") + tense;
            }
            // Any hyphen in a form of a verb whose infinitive has none is taken as a joined
            // pronoun. Reflexive entries such as "lembrar-se" are exempt because their infinitive
            // already holds one.
            for (auto it = t->tenses.cbegin(); t && it != t->tenses.cend(); ++it)
                for (const QStringList& forms : *it)
                    for (const QString& form : forms)
                        if (form.contains(u'-') && !verb.contains(u'-')) fault = form;
            if (!fault.isEmpty()) faults.append(verb + QStringLiteral(": ") + fault);
        }
        // Only the first 30 faulty verbs go into the message, which keeps it readable when many
        // fail at once.
        QVERIFY2(faults.isEmpty(), qPrintable(faults.mid(0, 30).join(u'\n')));
        // isVerb must reject an inflected form ("for"), a noun ("casa") and spellings absent from
        // the engine's list, such as "dêem", which the paradigms above write "deem".
        for (const char* word : {"for", "acântor", "accionar", "detectar", "contatar", "dêem", "casa"})
            QVERIFY2(!engine.isVerb(QString::fromUtf8(word)), word);
    }

    void commonVerbsComeFirst() {
        const QStringList& verbs = catalogue().engine().verbs();
        // The test expects verbs() in order of commonness, holding at least 10000 entries with ser
        // and ter among the first 20. It also expects analyse to order its hits by the same
        // ranking.
        QVERIFY(verbs.size() >= 10000);
        QVERIFY(verbs.indexOf(QStringLiteral("ser")) < 20);
        QVERIFY(verbs.indexOf(QStringLiteral("ter")) < 20);
        // Two fui hits: ser is the commoner verb, so its group comes first.
        QCOMPARE(catalogue().engine().analyse(QStringLiteral("fui")).first().verb, QStringLiteral("ser"));
    }

    // The hand-written reference of irregular forms, written without the engine or its sources.
    void agreesWithTheHandWrittenTable() {
        // Each data line is "verb<TAB>tense<TAB>forms", with the forms joined by '|' as forms()
        // joins them. Lines with any other number of fields are skipped without a report.
        QFile file(QStringLiteral(LINGROVE_TEST_FIXTURES "/verbs/irregular_forms.tsv"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QStringList disagreements;
        int checked = 0;
        for (const QString& raw : QString::fromUtf8(file.readAll()).split(u'\n')) {
            if (raw.isEmpty() || raw.startsWith(u'#')) continue;
            const QStringList f = raw.split(u'\t');
            if (f.size() != 3) continue;
            // A verb the engine cannot conjugate is reported as a disagreement but does not count
            // as checked.
            const std::optional<VerbTable> table = catalogue().engine().conjugate(f[0]);
            if (!table) {
                disagreements.append(f[0] + QStringLiteral(": unknown"));
                continue;
            }
            ++checked;
            QString got;
            QString want = f[2];
            // The file may list several participles separated by '|', but only its first is
            // compared with the engine's first. The gerund is a single string, and any other tense
            // key goes through forms().
            if (f[1] == u"participio") {
                got = table->participles.value(0);
                want = want.section(u'|', 0, 0);
            } else if (f[1] == u"gerundio") {
                got = table->gerund;
            } else {
                got = forms(*table, f[1]);
            }
            if (got != want) disagreements.append(f[0] + u' ' + f[1] + QStringLiteral(": ") + got + QStringLiteral(" ≠ ") + want);
        }
        // More than 400 verbs must have been compared, so a file emptied or read with the wrong
        // field layout cannot pass with no comparisons.
        QVERIFY(checked > 400);
        QVERIFY2(disagreements.isEmpty(), qPrintable(disagreements.join(u'\n')));
    }

    // Every simple form of the 500 commonest verbs is a word hunspell pt_PT accepts.
    void hunspellAcceptsTheCommonVerbs() {
        // lg::Speller is the program's own speller class, with its dictionary directory from
        // lg::kHunspellDir. It is not the test-local Speller of test_content.cpp.
        lg::Speller speller(lg::kHunspellDir, QStringLiteral("pt_PT"));
        QVERIFY(speller.isOpen());
        const VerbCatalogue& c = catalogue();
        QStringList rejected;
        int verbs = 0;
        for (const QString& verb : c.engine().verbs()) {
            // Walks verbs() in order and stops at the first verb whose rank reaches 1 << 30, or
            // once 500 verbs are done. The QCOMPARE below then requires that the stop came from
            // the count of 500.
            if (c.engine().rank(verb) >= (1 << 30) || verbs == 500) break;
            ++verbs;
            const std::optional<VerbTable> table = c.engine().conjugate(verb);
            // Collects only the first participle, the gerund, and each person of each tense in
            // kSimpleTenses. Empty slots, such as person 0 of the imperative, are skipped at the
            // spelling check.
            QStringList all = table->participles.mid(0, 1);
            all.append(table->gerund);
            for (const QString& tense : kSimpleTenses)
                for (int p = 0; p < kPersons; ++p) all.append(table->form(tense, p));
            for (const QString& form : all)
                if (!form.isEmpty() && !speller.accepts(form)) rejected.append(verb + u':' + form);
        }
        QCOMPARE(verbs, 500);
        QVERIFY2(rejected.isEmpty(), qPrintable(rejected.join(u' ')));
    }
};

// Runs the tests without a GUI application object. The .moc include supplies the meta-object code
// that Q_OBJECT needs for a class declared in a .cpp file.
QTEST_GUILESS_MAIN(TestConjugator)
#include "test_conjugator.moc"
