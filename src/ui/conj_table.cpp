#include "ui/conj_table.h"

#include "data/l10n.h"
#include "ui/palette.h"
#include "ui/text_scale.h"
#include "ui/tone_label.h"

#include <QGridLayout>
#include <QHash>
#include <QPainter>
#include <QVBoxLayout>

namespace lg {

using namespace Qt::StringLiterals;

namespace {

constexpr int kLineWidth = 300;
constexpr int kLineHeight = 26;

const QHash<QString, TenseSpan>& spans() {
    static const QHash<QString, TenseSpan> table{
        {u"presente"_s, {42, 58, false}},         {u"pps"_s, {16, 26, false}},
        {u"imperfeito"_s, {6, 38, false}},        {u"ppc"_s, {14, 50, false}},
        {u"mais_que_perfeito"_s, {2, 10, false}}, {u"imperfeito_conj"_s, {6, 38, true}},
        {u"futuro"_s, {70, 92, false}},           {u"futuro_prox"_s, {54, 68, false}},
        {u"futuro_conj"_s, {62, 88, true}},       {u"condicional"_s, {56, 84, true}},
        {u"imperativo"_s, {50, 64, true}},
    };
    return table;
}

const QHash<QString, QString>& longNames() {
    // One style for every heading: the full Portuguese name, then its short form in brackets.
    static const QHash<QString, QString> table{
        {u"presente"_s, u"Presente do Indicativo (PI)"_s},
        {u"pps"_s, u"Pretérito Perfeito Simples do Indicativo (PPS)"_s},
        {u"imperfeito"_s, u"Pretérito Imperfeito do Indicativo (PII)"_s},
        {u"mais_que_perfeito"_s, u"Pretérito Mais-que-Perfeito Composto do Indicativo (PMQP)"_s},
        {u"ppc"_s, u"Pretérito Perfeito Composto do Indicativo (PPC)"_s},
        {u"futuro_prox"_s, u"Futuro Próximo (ir + infinitivo)"_s},
        {u"futuro"_s, u"Futuro Simples do Indicativo (FS)"_s},
        {u"condicional"_s, u"Condicional Simples (COND)"_s},
        {u"presente_conj"_s, u"Presente do Conjuntivo (PC)"_s},
        {u"imperfeito_conj"_s, u"Pretérito Imperfeito do Conjuntivo (PIC)"_s},
        {u"futuro_conj"_s, u"Futuro do Conjuntivo (FC)"_s},
        {u"imperativo"_s, u"Imperativo (IMP)"_s},
        {u"conjuntivo"_s, u"Presente do Conjuntivo (PC)"_s},
        // Where a form found on its own can sit besides the tenses of the table.
        {u"infinitivo"_s, u"Infinitivo"_s},
        {u"participio"_s, u"Particípio"_s},
        {u"gerundio"_s, u"Gerúndio"_s},
        {u"mais_que_perfeito_simples"_s, u"Pretérito Mais-que-Perfeito Simples do Indicativo (MQP)"_s},
        {u"infinitivo_pessoal"_s, u"Infinitivo Pessoal"_s},
    };
    return table;
}

} // namespace

std::optional<TenseSpan> tenseSpan(const QString& key) {
    const auto it = spans().constFind(key);
    if (it == spans().constEnd()) return std::nullopt;
    return *it;
}

std::optional<QString> longTenseName(const QString& key) {
    const auto it = longNames().constFind(key);
    if (it == longNames().constEnd()) return std::nullopt;
    return *it;
}

QString personName(qsizetype position) {
    static const QStringList persons{u"eu"_s, u"tu"_s, u"ele/ela"_s, u"nós"_s, u"eles/elas"_s};
    return position >= 0 && position < persons.size() ? persons[position] : QString();
}

// ---- TenseLine

TenseLine::TenseLine(const L10n& l10n, const QString& key, QWidget* parent) : QWidget(parent), m_l10n(l10n) {
    setObjectName(u"tenseLine"_s);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setKey(key);
}

void TenseLine::setKey(const QString& key) {
    m_span = tenseSpan(key);
    if (m_span)
        setFixedSize(kLineWidth, kLineHeight);
    else
        setFixedSize(0, 0);
    update();
}

QSize TenseLine::sizeHint() const {
    return m_span ? QSize(kLineWidth, kLineHeight) : QSize(0, 0);
}

void TenseLine::paintEvent(QPaintEvent*) {
    if (!m_span) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double w = width();
    const double axisY = 7;
    painter.fillRect(QRectF(0, axisY - 1, w, 2), kBorder());

    const double left = w * m_span->start / 100.0;
    const double right = w * m_span->end / 100.0;
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_span->faded ? withAlpha(kAccent(), 0.38) : kAccent());
    painter.drawRoundedRect(QRectF(left, axisY - 3, std::max(6.0, right - left), 6), 3, 3);

    const double middle = w / 2.0;
    painter.fillRect(QRectF(middle - 1, axisY - 6, 2, 12), kText());
    QFont small = uiFont(9);
    painter.setFont(small);
    painter.setPen(kMuted());
    painter.drawText(QRectF(middle - 40, axisY + 6, 80, height() - axisY - 6),
                     Qt::AlignHCenter | Qt::AlignTop, m_l10n.t(u"now"_s));
}

// ---- ConjTable

ConjTable::ConjTable(const L10n& l10n, const QString& key, const QStringList& forms, QWidget* parent)
    : QWidget(parent), m_l10n(l10n), m_key(key) {
    setObjectName(u"conjTable"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(6);
    m_line = new TenseLine(l10n, key, this);
    column->addWidget(m_line);
    m_title = new ToneLabel({}, 13, Tone::text, QFont::DemiBold, this);
    m_title->setObjectName(u"conjTitle"_s);
    column->addWidget(m_title);
    m_grid = new QGridLayout;
    m_grid->setContentsMargins(0, 2, 0, 0);
    m_grid->setHorizontalSpacing(16);
    m_grid->setVerticalSpacing(3);
    m_grid->setColumnStretch(1, 1);
    column->addLayout(m_grid);
    setTense(key, forms);
    connect(&l10n, &L10n::languageChanged, this, [this] { m_title->setText(title()); });
}

void ConjTable::setTense(const QString& key, const QStringList& forms) {
    m_key = key;
    setProperty("tenseKey", key);
    m_line->setKey(key);
    // A tense off the axis has no line, and no room kept for one.
    m_line->setVisible(m_line->span().has_value());
    m_title->setText(title());
    while (m_rows.size() < forms.size()) {
        const int row = int(m_rows.size());
        auto* person = new ToneLabel(personName(row), 13, Tone::muted, QFont::Normal, this);
        person->setWordWrap(false);
        auto* form = new ToneLabel({}, 14, Tone::text, QFont::Medium, this);
        form->setObjectName(u"conjForm"_s);
        form->setTextInteractionFlags(Qt::TextSelectableByMouse);
        m_grid->addWidget(person, row, 0);
        m_grid->addWidget(form, row, 1);
        m_rows.append(qMakePair(person, form));
    }
    for (int i = 0; i < m_rows.size(); ++i) {
        // A person without a form (the imperative's "eu") gets no row rather than a name alone.
        const bool used = i < forms.size() && !forms[i].trimmed().isEmpty();
        m_rows[i].first->setVisible(used);
        m_rows[i].second->setVisible(used);
        if (used) m_rows[i].second->setText(forms[i]);
    }
}

QString ConjTable::title() const {
    return m_l10n.tenseName(m_key, longTenseName(m_key).value_or(m_key));
}

void ConjTable::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(kBorder(), 1));
    painter.setBrush(kPanel2());
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

} // namespace lg
