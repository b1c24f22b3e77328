/*
 * Builds every widget once in the constructor. This covers a top bar with the back button, title,
 * speaker and three jump chips, and a scroll area holding the dictionary, examples and verb-forms
 * sections. After that, each changed() signal from the controller runs render(), which refills
 * texts and toggles visibility. The verb-form blocks for every group, mood and tense are made up
 * front and kept in m_moods, keyed by "group|mood", and in m_tenses, keyed by tense key.
 * renderVerbForms hides them all and shows only those that moodBlocks returns. Form rows and
 * synonym chips only grow: when fewer are needed, the surplus ones are hidden.
 */
#include "pages/verbs/verb_detail_page.h"

#include "data/l10n.h"
#include "ui/conj_table.h"
#include "ui/elided_label.h"
#include "ui/entry_controller.h"
#include "ui/entry_sheet.h"
#include "ui/flow_layout.h"
#include "ui/layout_helpers.h"
#include "ui/look.h"
#include "ui/panel.h"
#include "ui/pill_chip.h"
#include "ui/route_frame.h"
#include "ui/section_label.h"
#include "ui/text_scale.h"
#include "ui/tone_label.h"

#include <QEasingCurve>
#include <QHBoxLayout>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace lg {

using namespace Qt::StringLiterals;

namespace {

constexpr int kPageMargin = 16;
// Length of the animated scroll after a jump chip is clicked.
constexpr int kScrollMs = 250;
constexpr int kAfterTense = 18;
// Fixed width of the person column, so every form in a panel starts at the same x.
constexpr int kPersonWidth = 84;

// Indexed by the controller's kDictionary, kExamples and kVerbForms. The names are translated on
// each render.
const QString kJumpNames[] = {u"Dictionary"_s, u"Examples"_s, u"Verb forms"_s};

// Text from the service or the dictionary: plain, and selectable.
ToneLabel* label(double size, Tone tone = Tone::text, QFont::Weight weight = QFont::Normal) {
    // Created empty; render fills the text.
    auto* l = new ToneLabel({}, size, tone, weight);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

// Mood names repeat across groups ("Indicative" is in all three), so the key includes the group,
// for example "Past|Indicative".
QString moodKey(const QString& group, const QString& mood) {
    return group + u'|' + mood;
}

} // namespace

VerbDetailPage::VerbDetailPage(AppServices& services, Conjugation conjugation, QWidget* parent)
    : QWidget(parent), m_controller(new VerbDetailController(services, std::move(conjugation), this)) {
    setObjectName(u"verbDetailPage"_s);
    // Opened, the page itself holds the focus, so Escape reaches the frame around it.
    setFocusPolicy(Qt::StrongFocus);
    auto* column = columnOf(this, 0);
    column->addWidget(buildTopBar());

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(u"verbDetailScroll"_s);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget;
    body->setObjectName(u"verbDetailBody"_s);
    auto* parts = columnOf(body, 0);
    // No margin above the first section: its jump goes back to the very top.
    parts->setContentsMargins(kPageMargin, 0, kPageMargin, 32);
    // The array index must equal the jump index, because scrollTarget and jumpTo look sections up
    // by it.
    m_sections[VerbDetailController::kDictionary] = buildDictionary();
    m_sections[VerbDetailController::kExamples] = buildExamples();
    m_sections[VerbDetailController::kVerbForms] = buildVerbForms();
    for (int i = 0; i < 3; ++i) {
        m_sections[i]->setObjectName(u"verbSection%1"_s.arg(i));
        parts->addWidget(m_sections[i]);
    }
    // The stretch keeps short content at the top of the scroll area.
    parts->addStretch(1);
    m_scroll->setWidget(body);
    column->addWidget(m_scroll, 1);

    connect(m_controller, &VerbDetailController::changed, this, &VerbDetailPage::render);
    // The first render runs before any signal, so the widgets show the conjugation straight away
    // and examples() reports loading.
    render();
}

void VerbDetailPage::start() {
    // The controller ignores repeated calls, so reopening does not fetch the card again.
    m_controller->start();
}

// ---- built once

QWidget* VerbDetailPage::buildTopBar() {
    auto* bar = new QWidget(this);
    bar->setObjectName(u"verbDetailBar"_s);
    auto* lines = columnOf(bar, 4);
    lines->setContentsMargins(8, 8, kPageMargin, 8);
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    row->addWidget(makeBackButton(m_controller->l10n(), bar), 0, Qt::AlignVCenter);
    m_title = new ElidedLabel(bar);
    m_title->setObjectName(u"verbTitle"_s);
    followLook(m_title, [this] { m_title->setTextFont(uiFont(22, QFont::Bold)); });
    row->addWidget(m_title, 1, Qt::AlignVCenter);
    m_speaker = new SpeakerButton(36, bar);
    m_speaker->setObjectName(u"verbSpeaker"_s);
    // With m_controller as the context object, these connections end when the controller is
    // destroyed.
    connect(m_speaker, &SpeakerButton::tapped, m_controller,
            [c = m_controller] { c->speak(c->conjugation().verb, false); });
    connect(m_speaker, &SpeakerButton::held, m_controller,
            [c = m_controller] { c->speak(c->conjugation().verb, true); });
    row->addWidget(m_speaker, 0, Qt::AlignVCenter);
    lines->addLayout(row);

    auto* chips = new QHBoxLayout;
    // In line with the text of the page below.
    chips->setContentsMargins(kPageMargin - 8, 0, 0, 0);
    chips->setSpacing(8);
    for (int i = 0; i < 3; ++i) {
        auto* chip = new PillChip({}, bar);
        chip->setObjectName(u"jumpChip"_s);
        chip->setProperty("section", i);
        chip->setTextSize(13);
        // selectJump emits changed only for a new index, so a click on the current chip causes no
        // render. markChips must then restore the checked state itself.
        connect(chip, &PillChip::clicked, this, [this, i] {
            jumpTo(i);
            markChips(); // a click on the chosen chip unchecks it, and nothing else changes
        });
        chips->addWidget(chip);
        m_jumpChips.append(chip);
    }
    chips->addStretch(1);
    lines->addLayout(chips);
    return bar;
}

QWidget* VerbDetailPage::buildDictionary() {
    auto* section = new QWidget;
    auto* lines = columnOf(section, 8);
    lines->setContentsMargins(0, 10, 0, 8);
    m_gloss = label(18);
    m_gloss->setObjectName(u"verbGloss"_s);
    lines->addWidget(m_gloss);
    m_verbalForms = label(14, Tone::muted);
    m_verbalForms->setObjectName(u"verbVerbalForms"_s);
    lines->addWidget(m_verbalForms);

    m_meaningBox = new QWidget;
    m_meaningBox->setObjectName(u"verbMeanings"_s);
    auto* meanings = columnOf(m_meaningBox, 8);
    meanings->setContentsMargins(0, 6, 0, 0);
    // The factory receives the row's index and adds each new numbered row to the meanings column.
    m_meanings.emplace([meanings](int index) {
        auto* widget = new QWidget;
        auto* row = rowOf(widget, 10);
        // The number alone, as a dictionary prints it.
        auto* number = new ToneLabel(QString::number(index + 1), 14, Tone::muted, QFont::DemiBold);
        number->setWordWrap(false);
        number->setMinimumWidth(14);
        row->addWidget(number, 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        TextRow made{widget, label(15), label(12.5, Tone::muted)};
        made.main->setObjectName(u"verbMeaning"_s);
        texts->addWidget(made.main);
        texts->addWidget(made.sub);
        row->addLayout(texts, 1);
        meanings->addWidget(widget);
        return made;
    });
    lines->addWidget(m_meaningBox);

    m_synonymBox = new QWidget;
    m_synonymBox->setObjectName(u"verbSynonyms"_s);
    m_synonymFlow = new FlowLayout(m_synonymBox);
    lines->addWidget(m_synonymBox);

    m_grammar = label(13.5, Tone::muted);
    m_grammar->setObjectName(u"verbGrammar"_s);
    lines->addWidget(m_grammar);
    return section;
}

QWidget* VerbDetailPage::buildExamples() {
    auto* section = new QWidget;
    auto* lines = columnOf(section, 8);
    lines->setContentsMargins(0, 14, 0, 8);
    lines->addWidget(new SectionLabel(m_controller->l10n(), u"Examples"_s));

    auto* example = new QWidget;
    auto* exampleLines = columnOf(example, 4);
    m_exampleText = label(15);
    m_exampleText->setObjectName(u"verbExample"_s);
    m_exampleText->setItalic(true);
    exampleLines->addWidget(m_exampleText);
    m_exampleTrans = label(13, Tone::muted);
    exampleLines->addWidget(m_exampleTrans);
    m_example = new Panel(example, 12);
    lines->addWidget(m_example);

    // Makes a row factory for one column, with the given object name and the size and tone of the
    // sub-line. Collocations and corpus lines share it.
    const auto twoLines = [](QVBoxLayout* into, const QString& name, Tone subTone, double subSize) {
        return RowPool<TextRow>([=](int) {
            auto* widget = new QWidget;
            auto* rows = columnOf(widget, 1);
            TextRow made{widget, label(14), label(subSize, subTone)};
            made.main->setObjectName(name);
            rows->addWidget(made.main);
            rows->addWidget(made.sub);
            into->addWidget(widget);
            return made;
        });
    };
    m_collocationBox = new QWidget;
    auto* collocationRows = columnOf(m_collocationBox, 8);
    m_collocations.emplace(twoLines(collocationRows, u"verbCollocation"_s, Tone::muted, 13));
    lines->addWidget(m_collocationBox);
    m_corpusBox = new QWidget;
    auto* corpusRows = columnOf(m_corpusBox, 8);
    corpusRows->setContentsMargins(0, 4, 0, 0);
    m_corpus.emplace(twoLines(corpusRows, u"verbCorpusLine"_s, Tone::faint, 11));
    lines->addWidget(m_corpusBox);

    m_examplesState = new ToneLabel({}, 14, Tone::muted);
    m_examplesState->setObjectName(u"verbExamplesState"_s);
    lines->addWidget(m_examplesState);
    return section;
}

QWidget* VerbDetailPage::buildVerbForms() {
    auto* section = new QWidget;
    auto* lines = columnOf(section, 0);
    lines->setContentsMargins(0, 14, 0, 0);
    lines->addWidget(new SectionLabel(m_controller->l10n(), u"Verb forms"_s));

    auto* chips = new QHBoxLayout;
    chips->setContentsMargins(0, 0, 0, 14);
    chips->setSpacing(8);
    for (const VerbGroup& group : verbGroups()) {
        auto* chip = new PillChip({});
        chip->setObjectName(u"groupChip"_s);
        chip->setProperty("group", group.name);
        // The group name is captured by value for the click. selectGroup renders when the group
        // changes, and markChips covers a click on the group already chosen.
        connect(chip, &PillChip::clicked, this, [this, name = group.name] {
            m_controller->selectGroup(name);
            markChips();
        });
        chips->addWidget(chip);
        m_groupChips.append(chip);
    }
    chips->addStretch(1);
    lines->addLayout(chips);

    // Every group's blocks exist from the start; a choice only shows and hides them.
    for (const VerbGroup& group : verbGroups()) {
        for (const VerbMood& mood : group.moods) {
            MoodView view;
            view.widget = new QWidget;
            view.widget->setObjectName(u"moodBlock"_s);
            view.widget->setProperty("group", group.name);
            view.widget->setProperty("mood", mood.mood);
            auto* block = columnOf(view.widget, 0);
            view.caption = new ToneLabel({}, 12, Tone::accent, QFont::Bold);
            view.caption->setObjectName(u"moodCaption"_s);
            view.caption->setLetterSpacing(1.2);
            view.caption->setContentsMargins(0, 0, 0, 10);
            block->addWidget(view.caption);
            // Each tense of the mood gets its own block inside the mood's column, so hiding a mood
            // also hides its tenses.
            for (const VerbTense& tense : mood.tenses) buildTense(tense.key, block);
            lines->addWidget(view.widget);
            // Registered so renderVerbForms can find the block by the group and mood that
            // moodBlocks reports.
            m_moods.insert(moodKey(group.name, mood.mood), view);
        }
    }
    return section;
}

void VerbDetailPage::buildTense(const QString& key, QVBoxLayout* into) {
    TenseView view;
    view.widget = new QWidget;
    view.widget->setObjectName(u"tenseBlock"_s);
    view.widget->setProperty("tenseKey", key);
    auto* lines = columnOf(view.widget, 4);
    lines->setContentsMargins(0, 0, 0, kAfterTense);
    view.title = new ToneLabel({}, 15, Tone::text, QFont::DemiBold);
    view.title->setObjectName(u"tenseTitle"_s);
    lines->addWidget(view.title);
    view.hint = new ToneLabel({}, 13, Tone::muted);
    view.hint->setObjectName(u"tenseHint"_s);
    lines->addWidget(view.hint);
    view.line = new TenseLine(m_controller->l10n(), key);
    // A tense off the axis (the present subjunctive) has no line and no room kept for one.
    view.line->setVisible(view.line->span().has_value());
    lines->addSpacing(2);
    lines->addWidget(view.line);
    auto* panelBody = new QWidget;
    view.rowBox = columnOf(panelBody, 2);
    auto* panel = new Panel(panelBody, 10, Panel::Fill::panel);
    panel->setObjectName(u"formPanel"_s);
    lines->addSpacing(4);
    lines->addWidget(panel);
    into->addWidget(view.widget);
    // Tense keys in verbGroups are all distinct, so each key maps to exactly one view.
    m_tenses.insert(key, view);
}

void VerbDetailPage::fillForms(const QString& key, const QStringList& forms) {
    // The key must already have a view from buildTense. The keys that render passes come from
    // moodBlocks, which draws them from the same table.
    TenseView& view = m_tenses[key];
    // Stored so the speaker buttons read the current form when pressed, not the one present when
    // they were made.
    view.forms = forms;
    // Rows are only added, never removed. For example, 6 forms with 0 rows builds rows 0 to 5; a
    // later call with fewer forms hides the extra rows in the next loop.
    while (view.rows.size() < forms.size()) {
        const int at = int(view.rows.size());
        FormRow row;
        row.widget = new QWidget;
        row.widget->setObjectName(u"formRow"_s);
        auto* line = rowOf(row.widget, 10);
        // The person label depends only on the row's position, so it is set once when the row is
        // built.
        row.person = new ToneLabel(personName(at), 13.5, Tone::muted);
        row.person->setWordWrap(false);
        row.person->setFixedWidth(kPersonWidth);
        line->addWidget(row.person, 0, Qt::AlignVCenter);
        row.form = label(15, Tone::text, QFont::Medium);
        row.form->setObjectName(u"formText"_s);
        line->addWidget(row.form, 1, Qt::AlignVCenter);
        row.speaker = new SpeakerButton(28);
        row.speaker->setObjectName(u"formSpeaker"_s);
        // The row at this place of this tense, read when pressed.
        connect(row.speaker, &SpeakerButton::tapped, this, [this, key, at] {
            m_controller->speak(m_tenses.value(key).forms.value(at), false);
        });
        connect(row.speaker, &SpeakerButton::held, this, [this, key, at] {
            m_controller->speak(m_tenses.value(key).forms.value(at), true);
        });
        line->addWidget(row.speaker, 0, Qt::AlignVCenter);
        view.rowBox->addWidget(row.widget);
        view.rows.append(row);
    }
    // Runs over every row, not just the forms given. Rows past forms.size() read an empty form and
    // are hidden.
    for (int i = 0; i < view.rows.size(); ++i) {
        const QString form = forms.value(i).trimmed();
        // A person the tense has no form for (the imperative's "eu") gets no row to speak.
        view.rows[i].widget->setVisible(!form.isEmpty());
        view.rows[i].form->setText(form);
        view.rows[i].speaker->setAccessibleName(form);
    }
}

// ---- drawn on every change

void VerbDetailPage::render() {
    const L10n& l10n = m_controller->l10n();
    const QString& verb = m_controller->conjugation().verb;
    m_title->setText(verb);
    // The strings are translated again on each render, so a change of language reaches them.
    m_speaker->setToolTip(l10n.t(u"Listen (hold for slow)"_s));
    m_speaker->setAccessibleName(l10n.t(u"Listen"_s) + u' ' + verb);
    for (int i = 0; i < m_jumpChips.size(); ++i) {
        PillChip* chip = m_jumpChips[i];
        chip->setText(l10n.t(kJumpNames[i]));
        chip->setAccessibleName(chip->text());
        // A translated name can change the chip's width, so the layout must measure it again.
        chip->updateGeometry();
    }
    markChips();
    renderDictionary();
    renderExamples();
    renderVerbForms();
}

void VerbDetailPage::renderDictionary() {
    const auto gloss = m_controller->glossLine();
    m_gloss->setVisible(gloss.has_value());
    m_gloss->setText(gloss.value_or(QString()));
    m_verbalForms->setText(m_controller->verbalForms());

    const auto& card = m_controller->card();
    const Entry empty;
    // Without a card or an entry, an empty Entry is used, which hides every list below.
    const Entry& entry = card && card->entry ? *card->entry : empty;

    m_meaningBox->setVisible(!entry.meanings.isEmpty());
    for (int i = 0; i < entry.meanings.size(); ++i) {
        TextRow& row = (*m_meanings)[i];
        row.main->setText(entry.meanings[i].trans);
        const QString note = entry.meanings[i].note.value_or(QString());
        row.sub->setText(note);
        row.sub->setVisible(!note.isEmpty());
    }
    // The row texts are filled first, then the pool is told how many rows to show.
    m_meanings->show(int(entry.meanings.size()));

    m_synonymBox->setVisible(!entry.synonyms.isEmpty());
    // Chips are only added. Chips beyond the current number of synonyms are hidden in the next
    // loop.
    while (m_synonymChips.size() < entry.synonyms.size()) {
        PillChip* chip = PillChip::tag({});
        chip->setObjectName(u"verbSynonym"_s);
        m_synonymFlow->addWidget(chip);
        m_synonymChips.append(chip);
    }
    for (int i = 0; i < m_synonymChips.size(); ++i) {
        const bool used = i < entry.synonyms.size();
        m_synonymChips[i]->setVisible(used);
        if (!used) continue;
        m_synonymChips[i]->setText(entry.synonyms[i]);
        m_synonymChips[i]->setAccessibleName(entry.synonyms[i]);
        m_synonymChips[i]->updateGeometry();
    }
    // Chip texts and visibility changed, so the flow must lay them out again.
    m_synonymFlow->invalidate();

    // Blank or whitespace-only grammar hides the line.
    const QString grammar = entry.grammar.value_or(QString()).trimmed();
    m_grammar->setVisible(!grammar.isEmpty());
    m_grammar->setText(grammar);
}

void VerbDetailPage::renderExamples() {
    const L10n& l10n = m_controller->l10n();
    const auto& card = m_controller->card();
    const QString example = card ? card->exT.value_or(QString()) : QString();
    const QString exampleTrans = card ? card->exTrans.value_or(QString()) : QString();
    // The example panel appears only when the card carries a non-empty example sentence.
    m_example->setVisible(!example.isEmpty());
    m_exampleText->setText(example);
    m_exampleTrans->setText(exampleTrans);
    m_exampleTrans->setVisible(!exampleTrans.isEmpty());

    const Entry empty;
    const Entry& entry = card && card->entry ? *card->entry : empty;
    for (int i = 0; i < entry.collocations.size(); ++i) {
        TextRow& row = (*m_collocations)[i];
        row.main->setText(entry.collocations[i].t);
        row.sub->setText(entry.collocations[i].trans);
        row.sub->setVisible(!entry.collocations[i].trans.isEmpty());
    }
    m_collocations->show(int(entry.collocations.size()));
    // An empty list takes no room, not even the gap after it.
    m_collocationBox->setVisible(!entry.collocations.isEmpty());
    for (int i = 0; i < entry.corpus.size(); ++i) {
        TextRow& row = (*m_corpus)[i];
        row.main->setText(entry.corpus[i].t);
        // A corpus line without a tag gets an empty, hidden sub-line.
        const QString tag = entry.corpus[i].tag ? corpusTagLine(l10n, *entry.corpus[i].tag) : QString();
        row.sub->setText(tag);
        row.sub->setVisible(!tag.isEmpty());
    }
    m_corpus->show(int(entry.corpus.size()));
    m_corpusBox->setVisible(!entry.corpus.isEmpty());

    // loading shows the translated "Loading…" text, nothing shows a dash, and article clears the
    // label.
    switch (m_controller->examples()) {
    case VerbDetailController::Examples::loading:
        m_examplesState->setText(l10n.t(u"Loading…"_s));
        break;
    case VerbDetailController::Examples::nothing:
        m_examplesState->setText(u"—"_s);
        break;
    case VerbDetailController::Examples::article:
        m_examplesState->clear();
        break;
    }
    // Once the card brings an entry, the state label takes no room.
    m_examplesState->setVisible(m_controller->examples() != VerbDetailController::Examples::article);
}

void VerbDetailPage::renderVerbForms() {
    const L10n& l10n = m_controller->l10n();
    for (PillChip* chip : m_groupChips) {
        const QString group = chip->property("group").toString();
        chip->setText(l10n.t(group));
        chip->setAccessibleName(chip->text());
        chip->updateGeometry();
    }
    // Everything is hidden first, so switching group leaves no block from the previous group on
    // screen.
    for (MoodView& mood : m_moods) mood.widget->hide();
    // Tenses are hidden one by one as well, because a shown mood should reveal only the tenses
    // that have forms.
    for (TenseView& tense : m_tenses) tense.widget->hide();
    for (const auto& block : m_controller->moodBlocks()) {
        // moodBlocks returns only the chosen group's moods, so this key always names a block built
        // in buildVerbForms.
        const MoodView& mood = m_moods[moodKey(m_controller->tenseGroup(), block.mood)];
        mood.caption->setText(block.caption);
        mood.widget->show();
        for (const auto& tense : block.tenses) {
            TenseView& view = m_tenses[tense.key];
            view.title->setText(tense.title);
            view.hint->setText(tense.hint);
            // fillForms may add rows, and it hides the persons that have no form.
            fillForms(tense.key, tense.forms);
            view.widget->show();
        }
    }
}

void VerbDetailPage::markChips() {
    // A jump chip is checked when its index matches the controller. A group chip is checked by its
    // "group" property.
    for (int i = 0; i < m_jumpChips.size(); ++i) m_jumpChips[i]->setChecked(i == m_controller->jumpIndex());
    for (PillChip* chip : m_groupChips)
        chip->setChecked(chip->property("group").toString() == m_controller->tenseGroup());
}

// ---- the jump chips

std::optional<int> VerbDetailPage::scrollTarget(int section) const {
    // Only the three built sections have anchors.
    if (section < 0 || section > 2) return std::nullopt;
    QWidget* anchor = m_sections[section];
    QWidget* body = m_scroll->widget();
    // A hidden section has no place to scroll to, so nothing happens.
    if (!anchor || !body || !anchor->isVisibleTo(body)) return std::nullopt;
    const int top = anchor->mapTo(body, QPoint(0, 0)).y();
    // Clamped to the scroll range. For example, a section top at 900 with a maximum of 700 ends
    // the scroll at 700, the bottom.
    return std::min(top, m_scroll->verticalScrollBar()->maximum());
}

void VerbDetailPage::jumpTo(int section) {
    // The selection is recorded even when there is nowhere to scroll.
    m_controller->selectJump(section);
    const auto target = scrollTarget(section);
    if (!target) return;
    // An earlier scroll still running is stopped, so two animations never drive the bar at once.
    if (m_scrollAnimation) m_scrollAnimation->stop();
    QScrollBar* bar = m_scroll->verticalScrollBar();
    // Animates the scroll bar's value property, from where it is now to the section's top.
    auto* animation = new QPropertyAnimation(bar, "value", this);
    animation->setDuration(kScrollMs);
    animation->setStartValue(bar->value());
    animation->setEndValue(*target);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    m_scrollAnimation = animation;
    // DeleteWhenStopped frees the animation when it finishes or is stopped by the next jump.
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace lg
