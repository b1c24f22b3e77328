// The translator's speed and detection, measured on this machine with the real engines:
//   1. a short sentence through the warm pipelines (p50 of many) beside the two-step apertium
//      command line started cold for the same sentence;
//   2. a text of about 3,000 characters in 6 paragraphs, translated as the program sends it
//      (piece by piece, one request after another) with corrections and notes;
//   3. language detection on the held-out set bench/translate/detect_set.tsv ("<lang>\t<sentence>").
// Usage: bench_translate [--packs DIR] [--content DIR] [--detect-set FILE]

#include "lang/apertium/machine_translator.h"
#include "lang/hunspell/speller.h"
#include "translate/translation_engines.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace lg;
using namespace lg::service;

namespace {

const QString kShortPt = QStringLiteral("Amanhã vou ao mercado comprar fruta com a minha irmã.");
const QString kShortEn = QStringLiteral("Tomorrow I am going to the market to buy fruit with my sister.");

const QStringList kParagraphs{
    QStringLiteral(
        "Lisboa acorda devagar nas manhãs de inverno. Os primeiros elétricos sobem a colina do Castelo ainda "
        "meio vazios, e os cafés do bairro abrem as portas ao cheiro do pão quente. Na esplanada da praça, um "
        "senhor de idade lê o jornal enquanto espera pela bica, e duas estudantes discutem os exames da semana. "
        "O rio brilha ao fundo, largo e calmo, e os barcos que atravessam para a outra margem deixam atrás de si "
        "um rasto branco que desaparece depressa. Pouco a pouco, as ruas enchem-se de gente apressada, de turistas "
        "com mapas na mão e de crianças a caminho da escola."),
    QStringLiteral(
        "A Maria mudou-se para a cidade há três anos. Trabalha num escritório perto da estação e apanha o "
        "comboio todos os dias às oito e um quarto. Ao princípio achava tudo muito caro e muito rápido, mas "
        "aos poucos habituou-se ao ritmo da capital. Agora conhece os vizinhos pelo nome, sabe onde se come o "
        "melhor peixe grelhado e já não se perde nas ruas estreitas da Mouraria, que antes lhe pareciam todas "
        "iguais. Ao sábado de manhã faz as compras no mercado e conversa com a senhora da fruta, que lhe guarda "
        "sempre as melhores laranjas."),
    QStringLiteral(
        "Ao fim de semana gosta de sair da cidade. Às vezes vai à praia com os amigos, outras vezes prefere "
        "visitar os pais, que vivem numa aldeia do interior. Lá o tempo passa de outra maneira: almoça-se tarde, "
        "conversa-se muito e ninguém tem pressa. A mãe faz sempre sopa de legumes e um bolo de laranja, e o pai "
        "mostra-lhe com orgulho as árvores que plantou no quintal e as galinhas que criou desde pequenas. Ao "
        "domingo à tarde, antes de voltar, passeiam juntos até ao moinho velho do alto do monte."),
    QStringLiteral(
        "Este ano decidiu aprender a tocar guitarra. Encontrou um professor através de um anúncio na "
        "biblioteca municipal e tem aulas às terças e às quintas, depois do trabalho. Os primeiros acordes foram "
        "difíceis e os dedos doíam-lhe muito, mas não desistiu. Pratica meia hora por dia, mesmo quando está "
        "cansada, e já consegue acompanhar algumas canções simples que ouvia na rádio quando era criança."),
    QStringLiteral(
        "No verão passado fez uma viagem pelo norte do país. Começou no Porto, onde provou a francesinha e "
        "passeou pela Ribeira ao pôr do sol, e seguiu depois para o Douro, de comboio, ao longo do rio. As "
        "vinhas em socalcos pareciam escadas gigantes pintadas de verde. Dormiu numa quinta antiga, bebeu vinho "
        "da região e prometeu a si mesma que um dia voltaria com mais tempo e com a família inteira. Ainda "
        "guarda as fotografias dessa viagem numa caixa de madeira em cima da estante da sala."),
    QStringLiteral(
        "Quando lhe perguntam se tem saudades da terra, a Maria sorri e diz que sim, claro, mas que a vida é "
        "assim mesmo. As pessoas mudam, as cidades mudam, e o importante é estar bem onde se está. À noite, "
        "quando volta para casa e vê as luzes da ponte refletidas na água, sente que fez a escolha certa. "
        "Amanhã será outro dia, com o mesmo comboio, o mesmo café e, quem sabe, uma surpresa qualquer. Antes de "
        "adormecer, escreve sempre duas ou três linhas num caderno sobre o que aprendeu durante o dia."),
};

double percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    return values[size_t(p * double(values.size() - 1))];
}

std::vector<double> timeWarm(MachineTranslator& mt, const QString& text, const QString& from, const QString& to,
                             int runs) {
    std::vector<double> ms;
    QString error;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        if (!mt.translate(text, from, to, &error)) {
            std::fprintf(stderr, "warm translation failed: %s\n", qPrintable(error));
            return {};
        }
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    return ms;
}

std::vector<double> timeCold(const QString& text, const QString& first, const QString& second, int runs) {
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        QProcess shell;
        QElapsedTimer t;
        t.start();
        shell.start(QStringLiteral("/bin/sh"),
                    {QStringLiteral("-c"), QStringLiteral("apertium %1 | apertium %2").arg(first, second)});
        shell.write(text.toUtf8() + '\n');
        shell.closeWriteChannel();
        shell.waitForFinished(30000);
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    return ms;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const auto option = [&args](const QString& name, const QString& fallback) {
        const qsizetype i = args.indexOf(name);
        return i >= 0 && i + 1 < args.size() ? args[i + 1] : fallback;
    };
    const QString packs = option(QStringLiteral("--packs"), QStringLiteral(LINGROVE_BUILT_PACKS));
    const QString content = option(QStringLiteral("--content"), QStringLiteral(LINGROVE_CONTENT));
    const QString detectSet = option(QStringLiteral("--detect-set"), QStringLiteral(LINGROVE_DETECT_SET));

    // 1. Short sentence, warm against cold.
    MachineTranslator mt(SpellingReform::load(kHunspellDir));
    QString error;
    if (!mt.warm(&error)) std::fprintf(stderr, "pipelines: %s\n", qPrintable(error));
    timeWarm(mt, kShortPt, QStringLiteral("pt"), QStringLiteral("en"), 5); // the programs load their data
    timeWarm(mt, kShortEn, QStringLiteral("en"), QStringLiteral("pt"), 5);
    const auto warmPt = timeWarm(mt, kShortPt, QStringLiteral("pt"), QStringLiteral("en"), 200);
    const auto warmEn = timeWarm(mt, kShortEn, QStringLiteral("en"), QStringLiteral("pt"), 200);
    const auto coldPt = timeCold(kShortPt, QStringLiteral("pt-es"), QStringLiteral("spa-eng"), 10);
    const auto coldEn = timeCold(kShortEn, QStringLiteral("eng-spa"), QStringLiteral("es-pt"), 10);
    if (warmPt.empty() || warmEn.empty()) return 1;
    std::printf("short sentence (%lld characters)\n", qlonglong(kShortPt.size()));
    std::printf("  warm pipeline pt->en  p50 %7.1f ms  p90 %7.1f ms  (200 runs)\n", percentile(warmPt, 0.5),
                percentile(warmPt, 0.9));
    std::printf("  warm pipeline en->pt  p50 %7.1f ms  p90 %7.1f ms  (200 runs)\n", percentile(warmEn, 0.5),
                percentile(warmEn, 0.9));
    std::printf("  cold command  pt->en  p50 %7.1f ms  (apertium pt-es | apertium spa-eng, 10 runs)\n",
                percentile(coldPt, 0.5));
    std::printf("  cold command  en->pt  p50 %7.1f ms  (apertium eng-spa | apertium es-pt, 10 runs)\n",
                percentile(coldEn, 0.5));

    // 2. The long text, piece by piece through the whole translator (corrections, notes).
    TranslationEngines engines(content + QStringLiteral("/translate"), std::make_shared<LexiconArticles>(packs, QSet<QString>()));
    engines.load();
    std::vector<double> full;
    for (int run = 0; run < 105; ++run) {
        QElapsedTimer t;
        t.start();
        (void)engines.translate(kShortPt, Direction{QStringLiteral("auto"), QStringLiteral("pt")}, QStringLiteral("en"));
        if (run >= 5) full.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::printf("  whole translator, auto->pt (detection, corrections, notes)  p50 %7.1f ms  p90 %7.1f ms  (100 runs)\n",
                percentile(full, 0.5), percentile(full, 0.9));
    qsizetype chars = 0;
    for (const QString& p : kParagraphs) chars += p.size() + 2;
    std::vector<double> whole;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer t;
        t.start();
        for (const QString& p : kParagraphs)
            (void)engines.translate(p, Direction{QStringLiteral("pt"), QStringLiteral("en")}, QStringLiteral("en"));
        whole.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::printf("long text (%lld characters, %lld paragraphs, one request per paragraph)\n", qlonglong(chars - 2),
                qlonglong(kParagraphs.size()));
    std::printf("  pt->en whole text     p50 %7.1f ms  max %7.1f ms  (5 runs)\n", percentile(whole, 0.5),
                percentile(whole, 1.0));

    // 3. Detection on the held-out set, as "auto->pt" decides (English when nothing tells).
    QFile file(detectSet);
    if (!file.open(QIODevice::ReadOnly)) {
        std::printf("detection: no set at %s\n", qPrintable(detectSet));
        return 0;
    }
    int total = 0, right = 0;
    QStringList misses;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        const QString lang = line.section(u'\t', 0, 0).trimmed();
        const QString sentence = line.section(u'\t', 1).trimmed();
        if (lang.isEmpty() || sentence.isEmpty() || lang.startsWith(u'#')) continue;
        ++total;
        const QString found = engines.detectLanguage(sentence, QStringLiteral("en"));
        if (found == lang) ++right;
        else misses.append(QStringLiteral("%1→%2: %3").arg(lang, found, sentence));
    }
    std::printf("detection: %d of %d right (%.1f %%)\n", right, total, total ? 100.0 * right / total : 0.0);
    for (const QString& m : misses) std::printf("  missed %s\n", qPrintable(m));
    return 0;
}
