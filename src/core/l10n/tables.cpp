#include "core/l10n/l10n.h"

// The interface texts in Portuguese (European) and Russian, keyed by the English text.

namespace lg::l10n {

namespace {

struct Row {
    const char16_t* en;
    const char16_t* pt;
    const char16_t* ru;
};

constexpr Row kRows[] = {
    {u"Cards", u"Cartões", u"Карточки"},
    {u"AI Coach", u"Tutor IA", u"AI-коуч"},
    {u"Settings", u"Definições", u"Настройки"},
    {u"More", u"Mais", u"Ещё"},
    {u"No connection", u"Sem ligação", u"Нет связи"},
    {u"Not now", u"Agora não", u"Не сейчас"},
    {u"Your deck is ready", u"O seu baralho está pronto", u"Колода готова"},
    {u"Swap", u"Trocar", u"Поменять местами"},
    {u"Not paired — send /link to the bot", u"Não emparelhado — envie /link ao bot",
     u"Не привязано — отправьте /link боту"},
    {u"The free server allowance is used up for today — back after midnight UTC. The dictionary and "
     u"downloaded packs keep working.",
     u"A quota gratuita do servidor esgotou-se por hoje — volta depois da meia-noite UTC. O dicionário e os "
     u"pacotes descarregados continuam a funcionar.",
     u"Бесплатный лимит сервера на сегодня исчерпан — он вернётся после полуночи UTC. Словарь и "
     u"загруженные пакеты продолжают работать."},
    {u"The translator stumbled. Tap Translate again.", u"O tradutor falhou. Toque novamente em Traduzir.",
     u"Переводчик споткнулся. Нажмите «Перевести» ещё раз."},
};

QHash<QString, QString> build(const char16_t* Row::*column) {
    QHash<QString, QString> table;
    table.reserve(std::size(kRows));
    for (const Row& row : kRows)
        table.insert(QString::fromUtf16(row.en), QString::fromUtf16(row.*column));
    return table;
}

} // namespace

const QHash<QString, QString>& portugueseTable() {
    static const QHash<QString, QString> table = build(&Row::pt);
    return table;
}

const QHash<QString, QString>& russianTable() {
    static const QHash<QString, QString> table = build(&Row::ru);
    return table;
}

} // namespace lg::l10n
