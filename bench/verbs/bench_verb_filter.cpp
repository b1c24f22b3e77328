// The Verbs page's filter on every keystroke over the whole verb list: the query folded and
// compared with every infinitive and meaning, the model replaced and the rows in view laid out and
// painted, as the page does before the next frame. Types a few queries letter by letter (then
// deletes them again) and prints the median, p95 and worst keystroke, for the filter alone and for
// the whole page.
//
//   bench_verb_filter [VERBS.json] [--packs DIR] [--rounds N]
// VERBS.json: an answer of GET /api/conjugate?list. Without one the list is made from the words of
// /usr/share/dict/portuguese that end in -ar, -er, -ir (and the pôr family), glossed from the
// built pt pack where it has them, commonest first as the service sends them; the pronominal
// forms ("lembrar-se") of the same verbs fill it up to 12,000, about the size of the real list.

#include "lang/pack/gzip.h"
#include "pages/verbs/verbs_page.h"
#include "services/app_services.h"
#include "ui/fonts.h"
#include "ui/icons.h"
#include "ui/theme.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListView>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace lg;
using namespace Qt::StringLiterals;

namespace {

constexpr int kMadeListSize = 12000;

QList<VerbRef> listFromAnswer(const QString& path) {
    QList<VerbRef> verbs;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return verbs;
    for (const QJsonValue& value : QJsonDocument::fromJson(file.readAll()).object().value(u"verbs"_s).toArray()) {
        const VerbRef verb = VerbRef::fromJson(value.toObject());
        if (!verb.inf.isEmpty()) verbs.append(verb);
    }
    return verbs;
}

struct Known {
    QString gloss;
    int rank = 0;
};

// Headword → meaning and rank from the built Portuguese pack; empty when it is not built.
QHash<QString, Known> packGlosses(const QString& packs) {
    QHash<QString, Known> out;
    QFile file(packs + u"/pt.json.gz"_s);
    if (!file.open(QIODevice::ReadOnly)) return out;
    const std::optional<QByteArray> rows = gunzip(file.readAll());
    if (!rows) return out;
    for (const QJsonValue& value : QJsonDocument::fromJson(*rows).array()) {
        const QJsonObject row = value.toObject();
        const QString term = row.value(u"t"_s).toString();
        if (term.isEmpty() || out.contains(term)) continue;
        out.insert(term, {row.value(u"e"_s).toString(), row.value(u"r"_s).toInt()});
    }
    return out;
}

QList<VerbRef> madeList(const QString& packs, bool* glossed) {
    QFile file(u"/usr/share/dict/portuguese"_s);
    QStringList words;
    if (file.open(QIODevice::ReadOnly)) {
        static const QRegularExpression verbLike(u"^[a-záàâãéêíóôõúç]+(ar|er|ir|p[oô]r)$"_s);
        for (const QByteArray& line : file.readAll().split('\n')) {
            const QString word = QString::fromUtf8(line).trimmed();
            if (verbLike.match(word).hasMatch()) words.append(word);
        }
    }
    const QHash<QString, Known> known = packGlosses(packs);
    *glossed = !known.isEmpty();
    // Commonest first, then alphabetical, as the service sends them.
    std::stable_sort(words.begin(), words.end(), [&known](const QString& a, const QString& b) {
        const int ra = known.value(a).rank, rb = known.value(b).rank;
        if ((ra > 0) != (rb > 0)) return ra > 0;
        if (ra != rb) return ra < rb;
        return a < b;
    });
    QList<VerbRef> verbs;
    for (const QString& word : words) verbs.append({word, known.value(word).gloss});
    for (qsizetype i = 0; verbs.size() < kMadeListSize && i < words.size(); ++i)
        verbs.append({words.at(i) + u"-se"_s, known.value(words.at(i)).gloss});
    return verbs;
}

struct Figures {
    double median;
    double p95;
    double worst;
};

Figures figuresOf(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return {times.at(times.size() / 2), times.at(std::min(times.size() - 1, times.size() * 95 / 100)), times.back()};
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QString packs = QStringLiteral(LINGROVE_BUILT_PACKS);
    QString answer;
    int rounds = 5;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args.at(i) == u"--packs" && i + 1 < args.size())
            packs = args.at(++i);
        else if (args.at(i) == u"--rounds" && i + 1 < args.size())
            rounds = std::max(1, args.at(++i).toInt());
        else
            answer = args.at(i);
    }
    installFonts();
    loadIconFont();
    applyTheme(app, false, 1.0);

    bool glossed = false;
    const QList<VerbRef> verbs = answer.isEmpty() ? madeList(packs, &glossed) : listFromAnswer(answer);
    if (verbs.isEmpty()) {
        std::fprintf(stderr, "bench_verb_filter: no verbs to filter\n");
        return 1;
    }

    QTemporaryDir dir;
    AppServicesConfig config;
    // Nothing answers there: the form look-ups the queries start fail at once, outside the timing.
    config.serviceUrl = u"http://127.0.0.1:9"_s;
    config.dataDir = dir.path();
    AppServices services(std::move(config));
    VerbsPage page(services, [](Conjugation) -> QCoro::Task<> { co_return; });
    page.resize(900, 900);
    page.show();
    VerbsController& controller = page.controller();
    QElapsedTimer clock;
    clock.start();
    controller.setVerbs(verbs);
    const double indexMs = double(clock.nsecsElapsed()) / 1e6;
    auto* list = page.findChild<QListView*>(u"verbList"_s);
    QCoreApplication::processEvents();

    const QStringList queries{u"f"_s, u"fa"_s, u"fal"_s, u"falo"_s, u"a"_s, u"z"_s, u"to "_s, u"run"_s, u"abrandar"_s};
    std::vector<double> filterTimes;
    std::vector<double> pageTimes;
    for (int round = 0; round < rounds; ++round) {
        for (const QString& query : queries) {
            QStringList steps;
            for (int n = 1; n <= query.size(); ++n) steps.append(query.left(n));
            for (int n = query.size() - 1; n >= 0; --n) steps.append(query.left(n));
            for (const QString& typed : steps) {
                clock.start();
                const QList<int> shown = VerbsController::shownVerbs(controller.index(), typed);
                filterTimes.push_back(double(clock.nsecsElapsed()) / 1e6);
                if (shown.size() > verbs.size()) return 2; // keeps the call from being optimised away

                clock.start();
                controller.onTyped(typed);
                // What the frame needs: posted layout requests, the list's first rows, the paint.
                QCoreApplication::sendPostedEvents();
                list->doItemsLayout();
                list->viewport()->repaint();
                pageTimes.push_back(double(clock.nsecsElapsed()) / 1e6);
                // The failed look-ups and batched layout run between keystrokes, as between frames.
                QCoreApplication::processEvents();
            }
        }
    }
    const Figures filter = figuresOf(filterTimes);
    const Figures whole = figuresOf(pageTimes);
    std::printf("verbs: %lld (%s)\n", static_cast<long long>(verbs.size()),
                answer.isEmpty() ? (glossed ? "word list, glossed from the pt pack" : "word list, no glosses")
                                 : qPrintable(answer));
    std::printf("list folded once in %.1f ms\n", indexMs);
    std::printf("keystrokes: %zu\n", pageTimes.size());
    std::printf("filter alone: median %.2f ms, p95 %.2f ms, worst %.2f ms\n", filter.median, filter.p95, filter.worst);
    std::printf("whole page:   median %.2f ms, p95 %.2f ms, worst %.2f ms\n", whole.median, whole.p95, whole.worst);
    return 0;
}
