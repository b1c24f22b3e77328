/*
 * Runs the `conjugate` command. It reads the arguments, loads the verb catalogue from a content
 * directory and a pack directory, then answers one of two questions. With `--form`, it says which
 * verb, tense and person a form belongs to; with VERB, it prints that verb's whole table. `--json`
 * prints the catalogue's JSON unchanged. Otherwise matches come out as tab-separated lines and a
 * table comes out as aligned text. A misused option returns the usage status; an engine that fails
 * to load, or input it cannot place, returns the unreadable status.
 */
#include "verb_commands.h"

#include "data/offline/offline_dict.h"
#include "data/store/storage.h"
#include "lang/verbs/verb_catalogue.h"
#include "offline_commands.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace lg::cli {

namespace {

constexpr char kUsage[] = "usage: lingrove-cli conjugate VERB [--json] [--packs DIR] [--content DIR]\n"
                          "       lingrove-cli conjugate --form FORM [--json] [--packs DIR] [--content DIR]\n";

// Indexed by the person number of a match or a table column; value() gives an empty label for -1
// or any index past the fifth.
const QStringList kPersonNames{u"eu"_s, u"tu"_s, u"ele/ela"_s, u"nós"_s, u"eles/elas"_s};

void write(FILE* to, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), to);
}

int usage(const QString& problem) {
    write(stderr, u"lingrove-cli conjugate: "_s + problem + u'\n');
    std::fputs(kUsage, stderr);
    return kExitUsage;
}

} // namespace

int conjugate(const QStringList& args) {
    QString word, form, packs, content = QStringLiteral(LINGROVE_CONTENT_DIR);
    bool json = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        // Stores the next argument and moves i past it, so the loop does not read that value again
        // as an option or a verb; false when the option is the last argument.
        auto value = [&](QString* into) {
            if (i + 1 >= args.size()) return false;
            *into = args[++i];
            return true;
        };
        if (arg == u"--json") json = true;
        else if (arg == u"--form") { if (!value(&form)) return usage(u"--form needs a value"_s); }
        else if (arg == u"--packs") { if (!value(&packs)) return usage(u"--packs needs a value"_s); }
        else if (arg == u"--content") { if (!value(&content)) return usage(u"--content needs a value"_s); }
        else if (arg.startsWith(u"--")) return usage(u"unknown option "_s + arg);
        else if (word.isNull()) word = arg;
        else return usage(u"one VERB only"_s);
    }
    // Exactly one of VERB and `--form` must be given; both or neither is a usage error.
    if (word.isNull() == form.isNull()) return usage(u"give either VERB or --form FORM"_s);
    if (!packs.isEmpty() && !QFileInfo(packs).isDir()) return usage(u"no such directory: "_s + packs);
    // Glosses and ranks come from the installed Portuguese pack when no directory is named.
    if (packs.isEmpty()) packs = OfflineDictConfig::packDirIn(Storage::defaultResolver())();

    verbs::VerbCatalogue catalogue;
    QString error;
    verbs::VerbCatalogue::Sources sources = verbs::VerbCatalogue::standardSources(content, packs);
    // Clearing a lexicon path that does not exist lets the catalogue load without glosses instead
    // of failing to start.
    if (!QFileInfo::exists(sources.lexiconPack)) sources.lexiconPack.clear(); // verbs without glosses
    if (!catalogue.load(sources, &error)) {
        write(stderr, u"lingrove-cli: the conjugation engine cannot start: "_s + error + u'\n');
        return kExitUnreadable;
    }

    if (!form.isNull()) {
        const QJsonObject answer = catalogue.formJson(form);
        const QJsonArray matches = answer.value(u"matches"_s).toArray();
        if (json) {
            write(stdout, QString::fromUtf8(QJsonDocument(answer).toJson(QJsonDocument::Indented)));
        } else {
            for (const QJsonValue& v : matches) {
                const QJsonObject m = v.toObject();
                // A match without a person reads as -1, so its person column prints empty.
                const int person = m.value(u"person"_s).toInt(-1);
                write(stdout, m.value(u"verb"_s).toString() + u'\t' + m.value(u"tense"_s).toString() + u'\t' +
                                  kPersonNames.value(person) + u'\t' + m.value(u"gloss"_s).toString() + u'\n');
            }
        }
        // Checked after printing, so even in JSON mode, where the answer with its empty matches
        // list is still written, a form nobody knows exits with the unreadable status.
        if (matches.isEmpty()) {
            write(stderr, u"lingrove-cli: «"_s + form + u"» is no form of a verb we know\n"_s);
            return kExitUnreadable;
        }
        return kExitOk;
    }

    const std::optional<QJsonObject> answer = catalogue.verbJson(word);
    if (!answer) {
        write(stderr, u"lingrove-cli: «"_s + word + u"» is not a verb we can conjugate\n"_s);
        return kExitUnreadable;
    }
    if (json) {
        write(stdout, QString::fromUtf8(QJsonDocument(*answer).toJson(QJsonDocument::Indented)));
        return kExitOk;
    }
    const QJsonObject conj = answer->value(u"conj"_s).toObject();
    QString out = answer->value(u"verb"_s).toString();
    // The dash and gloss are added only when the catalogue has a gloss, as when no lexicon pack
    // was found.
    if (const QString gloss = answer->value(u"gloss"_s).toString(); !gloss.isEmpty()) out += u" — "_s + gloss;
    out += u"\nparticípio "_s + conj.value(u"participio"_s).toString() + u" · gerúndio "_s +
           conj.value(u"gerundio"_s).toString() + u'\n';
    // A tense missing from the table reads as an empty array, so only its heading prints.
    for (const QString& tense : verbs::kDisplayTenses) {
        const QJsonArray forms = conj.value(tense).toArray();
        out += u'\n' + tense + u'\n';
        for (qsizetype p = 0; p < forms.size(); ++p) {
            const QString text = forms[p].toString();
            // Empty slots are skipped. Each label is padded to ten characters so the forms line
            // up: "eu" gets eight spaces, "eles/elas" one.
            if (!text.isEmpty()) out += u"  "_s + kPersonNames.value(p).leftJustified(10) + text + u'\n';
        }
    }
    write(stdout, out);
    return kExitOk;
}

} // namespace lg::cli
