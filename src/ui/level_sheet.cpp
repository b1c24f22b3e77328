#include "ui/level_sheet.h"

#include "data/api/api_exception.h"
#include "data/l10n.h"
#include "data/notifiers.h"
#include "services/app_services.h"
#include "ui/bottom_sheet.h"
#include "ui/pack_offer.h"
#include "ui/palette.h"
#include "ui/sheet_support.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <memory>

namespace lg {

using namespace Qt::StringLiterals;

namespace {

// One level: its label and translated hint on the left, the approximate number of skipped words on
// the right. The whole row is the button.
class LevelRow : public QAbstractButton {
  public:
    explicit LevelRow(const StartLevel& level, QWidget* parent = nullptr) : QAbstractButton(parent) {
        setObjectName(u"levelRow"_s);
        setProperty("levelKey", level.key);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setAccessibleName(level.label);

        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(12, 10, 12, 10);
        row->setSpacing(12);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto* label = new SheetLabel(level.label, 15, false, QFont::DemiBold);
        label->setObjectName(u"levelLabel"_s);
        texts->addWidget(label);
        if (!level.hint.isEmpty()) {
            auto* hint = new SheetLabel(t(level.hint), 12, true);
            hint->setObjectName(u"levelHint"_s);
            texts->addWidget(hint);
        }
        row->addLayout(texts, 1);
        if (level.upTo >= 1) {
            auto* upTo = new SheetLabel(u"~"_s + QString::number(level.upTo), 13, true);
            upTo->setObjectName(u"levelUpTo"_s);
            upTo->setWordWrap(false);
            row->addWidget(upTo, 0, Qt::AlignVCenter);
        }
        // The labels only show; clicks belong to the row.
        for (QWidget* child : findChildren<QWidget*>())
            child->setAttribute(Qt::WA_TransparentForMouseEvents);
        connect(&notifiers(), &Notifiers::themeChanged, this, [this] { update(); });
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool lit = isDown() || underMouse() || hasFocus();
        painter.setPen(QPen(kBorder(), 1));
        painter.setBrush(lit ? withAlpha(kAccent(), 0.12) : kPanel2());
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    }
    void enterEvent(QEnterEvent* event) override {
        update();
        QAbstractButton::enterEvent(event);
    }
    void leaveEvent(QEvent* event) override {
        update();
        QAbstractButton::leaveEvent(event);
    }
};

} // namespace

QCoro::Task<std::optional<int>> pickStartLevel(QWidget* page, AppServices& services) {
    QPointer<QWidget> guard(page);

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
    auto* title = new SheetLabel(t(u"Where do we start?"_s), 18, false, QFont::DemiBold);
    title->setWordWrap(false);
    column->addWidget(title);
    column->addSpacing(6);
    column->addWidget(new SheetLabel(t(u"Nothing is lost. Skipped words are booked as known and come back over the "
                                       "following weeks, so a level you claim still gets checked."_s),
                                     13, true, QFont::Normal, 140));
    column->addSpacing(14);

    auto* sheet = new BottomSheet(guard->window(), content);
    // Shared with the rows: the sheet (and its connections) may outlive this frame by a moment.
    auto chosen = std::make_shared<std::optional<StartLevel>>();
    for (const StartLevel& level : levels) {
        auto* row = new LevelRow(level);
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
