#include "ui/level_sheet.h"

#include "data/api/api_exception.h"
#include "data/l10n.h"
#include "services/app_services.h"
#include "ui/bottom_sheet.h"
#include "ui/list_row.h"
#include "ui/pack_offer.h"
#include "ui/sheet_support.h"

#include <QAbstractButton>
#include <QPointer>
#include <QVBoxLayout>

#include <memory>

namespace lg {

using namespace Qt::StringLiterals;

namespace {

// One level: its label and translated hint on the left, the approximate number of skipped words on
// the right. The whole row is the button.
ListRow* levelRow(const L10n& l10n, const StartLevel& level) {
    auto* row = new ListRow(ListRow::Frame::panel);
    row->setObjectName(u"levelRow"_s);
    row->setProperty("levelKey", level.key);
    row->setAccessibleName(level.label);
    row->setRowMargins(12, 10, 12, 10);
    row->addLine(level.label, 15, Tone::text, QFont::DemiBold)->setObjectName(u"levelLabel"_s);
    if (!level.hint.isEmpty()) row->addLine(l10n.t(level.hint), 12, Tone::muted)->setObjectName(u"levelHint"_s);
    if (level.upTo >= 1) {
        // The deck's real figure, so the toast after a choice does not contradict the sheet.
        const QString reach = level.cards >= 0
                                  ? l10n.t(u"up to the {size} most frequent words — {count} cards in this deck"_s)
                                        .replace(u"{count}"_s, QString::number(level.cards))
                                  : l10n.t(u"up to the {size} most frequent words"_s);
        row->addLine(QString(reach).replace(u"{size}"_s, QString::number(level.upTo)), 12, Tone::muted)
            ->setObjectName(u"levelUpTo"_s);
    }
    return row;
}

} // namespace

QCoro::Task<std::optional<int>> pickStartLevel(QWidget* page, AppServices& services) {
    QPointer<QWidget> guard(page);
    const L10n& l10n = services.l10n();
    const auto t = [&l10n](const QString& english) { return l10n.t(english); };

    QList<StartLevel> levels;
    try {
        levels = co_await services.api().fetchLevels();
    } catch (const ApiException& error) {
        if (guard)
            _toast(guard, error.message);
        co_return std::nullopt;
    }
    levels.removeIf([](const StartLevel& level) { return level.key.isEmpty(); });
    if (!guard || levels.isEmpty())
        co_return std::nullopt;

    auto* content = new QWidget;
    content->setObjectName(u"levelSheet"_s);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(4, 0, 4, 8);
    column->setSpacing(0);
    auto* title = new ToneLabel(t(u"Where do we start?"_s), 18, Tone::text, QFont::DemiBold);
    title->setWordWrap(false);
    column->addWidget(title);
    column->addSpacing(6);
    column->addWidget(new TextBlock(t(u"Nothing is lost. Skipped words are booked as known and come back over the "
                                      "following weeks, so a level you claim still gets checked."_s),
                                    13, Tone::muted, 140));
    column->addSpacing(14);

    auto* sheet = new BottomSheet(guard->window(), content);
    // Shared with the rows: the sheet (and its connections) may outlive this frame by a moment.
    auto chosen = std::make_shared<std::optional<StartLevel>>();
    for (const StartLevel& level : levels) {
        ListRow* row = levelRow(l10n, level);
        QObject::connect(row, &QAbstractButton::clicked, sheet, [sheet, chosen, level] {
            if (*chosen)
                return; // already closing with the first tap
            *chosen = level;
            sheet->dismiss();
        });
        column->addWidget(row);
        column->addSpacing(8);
    }

    // Any height the sheet gives beyond what the rows need goes below them.
    column->addStretch(1);
    sheet->open();
    co_await untilClosed(sheet);
    if (!guard || !*chosen)
        co_return std::nullopt;

    const StartLevel level = **chosen;
    int known = 0;
    try {
        known = co_await services.api().setStartLevel(level.key);
    } catch (const ApiException& error) {
        if (guard)
            _toast(guard, error.message);
        co_return std::nullopt;
    }
    if (guard) {
        const QString outcome = known < 1 ? t(u"starting from the top"_s)
                                          : t(u"words booked as known"_s) + u": "_s + QString::number(known);
        _toast(guard, level.label + u" · "_s + outcome);
    }
    co_return int(known);
}

} // namespace lg
