/*
 * Keeps one verb's conjugation, the chosen time group and jump index, and the dictionary card that
 * start() fetches once through the loadCard coroutine. Each state change, and each change of
 * interface language, emits changed(). The page then reads glossLine, examples, moodBlocks and the
 * other getters to redraw. moodBlocks walks the static verbGroups table for the chosen group and
 * keeps only the tenses for which the conjugation has a non-blank form.
 */
#include "pages/verbs/verb_detail_controller.h"

#include "data/detach.h"
#include "data/l10n.h"
#include "services/app_services.h"
#include "ui/conj_table.h"

#include <QPointer>

#include <algorithm>

namespace lg {

using namespace Qt::StringLiterals;

// Built on the first call and shared after that. Its order is the order in which the page shows
// groups, moods and tenses.
const QList<VerbGroup>& verbGroups() {
    // "ppc" is left out on purpose: the article's tables show it, the verb page keeps to these.
    static const QList<VerbGroup> groups{
        {u"Past"_s,
         {{u"Indicative"_s,
           {{u"pps"_s, u"finished, at a point: ontem, no ano passado"_s},
            {u"imperfeito"_s, u"ongoing or habitual back then: antigamente"_s},
            {u"mais_que_perfeito"_s, u"earlier than another past moment"_s}}},
          {u"Subjunctive"_s, {{u"imperfeito_conj"_s, u"after se: se eu tivesse…"_s}}}}},
        {u"Present"_s,
         {{u"Indicative"_s, {{u"presente"_s, u"now, and general truths: agora, hoje"_s}}},
          {u"Subjunctive"_s, {{u"presente_conj"_s, u"after que, talvez, espero que…"_s}}},
          {u"Other"_s,
           {{u"condicional"_s, u"would: eu gostaria, seria melhor"_s},
            {u"imperativo"_s, u"telling someone to do it"_s}}}}},
        {u"Future"_s,
         {{u"Indicative"_s,
           {{u"futuro_prox"_s, u"the spoken future: vou falar amanhã"_s},
            {u"futuro"_s, u"will — mostly written and formal"_s}}},
          {u"Subjunctive"_s, {{u"futuro_conj"_s, u"after quando, se, assim que — very pt-PT"_s}}}}},
    };
    return groups;
}

VerbDetailController::VerbDetailController(AppServices& services, Conjugation conjugation, QObject* parent)
    : QObject(parent), m_services(services), m_conjugation(std::move(conjugation)) {
    // A language switch redraws the page the same way a state change does.
    connect(&m_services.l10n(), &L10n::languageChanged, this, &VerbDetailController::changed);
}

const L10n& VerbDetailController::l10n() const {
    return m_services.l10n();
}

void VerbDetailController::start() {
    if (m_started) return; // the card is looked up once per opening
    m_started = true;
    detach(loadCard(), "verb card");
}

QCoro::Task<> VerbDetailController::loadCard() {
    // The controller can be destroyed while the look-up is pending. This guard is checked after
    // the await, before any member is touched.
    QPointer<VerbDetailController> self(this);
    const QString verb = m_conjugation.verb;
    std::optional<DeckCard> card;
    // If the call throws, m_lookupAnswered stays false, so examples() keeps reporting loading.
    try {
        card = co_await m_services.api().lookupWord(verb);
    } catch (const std::exception&) {
        co_return; // the dictionary part stays empty
    }
    if (!self) co_return;
    m_lookupAnswered = true;
    m_card = std::move(card);
    emit changed();
}

std::optional<QString> VerbDetailController::glossLine() const {
    if (m_conjugation.gloss.isEmpty()) return std::nullopt;
    // The Russian text is passed only once a card has arrived; before that the gloss gets nullopt.
    return l10n().gloss(m_conjugation.gloss, m_card ? m_card->transRu : std::nullopt);
}

QString VerbDetailController::verbalForms() const {
    return u"particípio "_s + m_conjugation.participio + u" · gerúndio "_s + m_conjugation.gerundio;
}

VerbDetailController::Examples VerbDetailController::examples() const {
    // A card without an entry counts as answered, and the result is nothing rather than article.
    if (m_card && m_card->entry) return Examples::article;
    // A look-up that said it knows no card has answered too: nothing more is coming.
    return m_lookupAnswered ? Examples::nothing : Examples::loading;
}

QStringList VerbDetailController::forms(const QString& key) const {
    // A linear scan where the first tense with a matching key wins.
    for (const auto& [tense, forms] : m_conjugation.tenses)
        if (tense == key) return forms;
    return {};
}

QList<VerbDetailController::ShownMood> VerbDetailController::moodBlocks() const {
    // A list of blanks (a tense the verb lacks) counts as no forms.
    const auto hasForm = [](const QStringList& forms) {
        return std::any_of(forms.begin(), forms.end(), [](const QString& f) { return !f.trimmed().isEmpty(); });
    };
    QList<ShownMood> blocks;
    const L10n& l = l10n();
    for (const VerbGroup& group : verbGroups()) {
        // A group name that is not in the table yields no blocks.
        if (group.name != m_tenseGroup) continue;
        for (const VerbMood& mood : group.moods) {
            ShownMood block{mood.mood, l.t(mood.mood).toUpper(), {}};
            for (const VerbTense& tense : mood.tenses) {
                QStringList shown = forms(tense.key);
                if (!hasForm(shown)) continue;
                // The title falls back to the raw key, such as "pps", when no long name is known.
                block.tenses.append({tense.key, l.tenseName(tense.key, longTenseName(tense.key).value_or(tense.key)),
                                     l.t(tense.hint), std::move(shown)});
            }
            if (!block.tenses.isEmpty()) blocks.append(std::move(block));
        }
    }
    return blocks;
}

void VerbDetailController::selectGroup(const QString& group) {
    if (group == m_tenseGroup) return;
    m_tenseGroup = group;
    emit changed();
}

void VerbDetailController::selectJump(int index) {
    // Indices outside 0..2 are ignored without a signal, and so is a repeat of the current index.
    if (index < kDictionary || index > kVerbForms || index == m_jumpIndex) return;
    m_jumpIndex = index;
    emit changed();
}

void VerbDetailController::speak(const QString& text, bool slow) {
    // Blank text is never sent to the audio service.
    if (text.trimmed().isEmpty()) return;
    detach(m_services.audio().speak(text, u"pt"_s, slow), "speak verb form");
}

} // namespace lg
