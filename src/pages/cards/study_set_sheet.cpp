/*
 * Builds and opens a bottom sheet that lists a course's study sets: an all-sets row, a my-words
 * row with a see-the-list button, and the course's own sets in a grid, with a check mark on the
 * current choice. A click on a row only records that row's value in a shared result and dismisses
 * the sheet, and the see-the-list button sets a shared flag instead. The caller's actions run only
 * from the sheet's dismissed signal, so every way of closing passes through one place.
 */
#include "pages/cards/study_set_sheet.h"

#include "core/study/study_sets.h"
#include "data/l10n.h"
#include "ui/bottom_sheet.h"
#include "ui/buttons.h"
#include "ui/list_row.h"
#include "ui/palette.h"
#include "ui/sheet_support.h"

#include <QFrame>
#include <QGridLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace lg {

using namespace Qt::StringLiterals;

namespace {

// The mark lets clicks pass through to the row beneath it. It is drawn at host's device pixel
// ratio so it stays sharp on high-density screens.
QLabel* checkMark(const QWidget* host) {
    auto* mark = new QLabel;
    mark->setPixmap(iconPixmap(IconGlyph{0xe5ca}, 18, kAccent(), true, host->devicePixelRatioF()));
    mark->setFixedSize(20, 20);
    mark->setAttribute(Qt::WA_TransparentForMouseEvents);
    return mark;
}

// One choice of the sheet: a title, an optional subtitle and an optional widget at the right.
ListRow* setRow(const QString& title, const QString& subtitle, QWidget* trailing, bool compact = false) {
    auto* row = new ListRow;
    // Compact rows are the grid's set names: 7 px above and below instead of 10, and a smaller,
    // lighter title.
    row->setRowMargins(12, compact ? 7 : 10, 8, compact ? 7 : 10);
    row->addLine(title, compact ? 14 : 15, Tone::text, compact ? QFont::Normal : QFont::Medium);
    if (!subtitle.isEmpty()) row->addLine(subtitle, 12, Tone::muted);
    row->setTrailing(trailing);
    return row;
}

} // namespace

void openStudySetSheet(QWidget* host, const L10n& l10n, const QString& course, const QString& current,
                       StudySetSheetActions actions) {
    const auto t = [&l10n](const QString& english) { return l10n.t(english); };
    auto* content = new QWidget;
    content->setObjectName(u"setSheet"_s);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(new ToneLabel(t(u"Study which set?"_s), 17, Tone::text, QFont::DemiBold));

    auto* body = new QWidget;
    auto* list = new QVBoxLayout(body);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(2);
    // Grows with its rows, and scrolls once the window is too short for them all.
    auto* scroller = new FitScroll;
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setWidgetResizable(true);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->setWidget(body);
    layout->addWidget(scroller, 1);

    ListRow* all = setRow(t(u"All sets"_s), t(u"The scheduler decides, which is usually right"_s),
                          current.isEmpty() ? checkMark(host) : nullptr);
    all->setObjectName(u"setAll"_s);
    list->addWidget(all);

    QPushButton* seeList = textButton(t(u"See the list"_s), Tone::accent);
    seeList->setObjectName(u"setSeeList"_s);
    ListRow* mine = setRow(t(u"My words"_s), t(u"Everything you added yourself"_s), seeList);
    mine->setObjectName(u"setMine"_s);
    list->addWidget(mine);

    auto* divider = new QFrame;
    divider->setProperty("divider", true);
    divider->setFixedHeight(1);
    list->addSpacing(4);
    list->addWidget(divider);
    list->addSpacing(4);

    // The set names are short: two or three to a line instead of a long single column.
    auto* grid = new QGridLayout;
    grid->setSpacing(2);
    const QStringList& sets = studySets(course);
    // The column count is read once, when the sheet opens, from the window width. Under 520 px
    // there are two columns, otherwise three. For example, seven sets in two columns fill grid
    // rows 0 to 3, and the last row holds one set.
    const int columns = host->window()->width() < 520 ? 2 : 3;
    // Each tappable row is paired with the value it reports. All sets reports empty text, my words
    // reports kMineSet, and each grid row reports its set's name.
    QList<QPair<ListRow*, QString>> rows{{all, QString()}, {mine, kMineSet}};
    for (int i = 0; i < sets.size(); ++i) {
        const QString& name = sets.at(i);
        ListRow* row = setRow(t(studySetTitle(name)), QString(), name == current ? checkMark(host) : nullptr, true);
        row->setObjectName(u"set_"_s + name);
        grid->addWidget(row, i / columns, i % columns);
        rows.append({row, name});
    }
    list->addLayout(grid);

    auto* sheet = new BottomSheet(host->window(), content);
    // None until a row is tapped: a dismissed sheet changes nothing.
    auto result = std::make_shared<std::optional<QString>>();
    auto toList = std::make_shared<bool>(false);
    for (const auto& [row, value] : rows) {
        // The sheet is the connection's context, so the connection ends with the sheet. value =
        // value copies the structured binding into the lambda.
        QObject::connect(row, &ListRow::clicked, sheet, [sheet, result, value = value] {
            *result = value;
            sheet->dismiss();
        });
    }
    QObject::connect(seeList, &QPushButton::clicked, sheet, [sheet, toList] {
        *toList = true;
        sheet->dismiss();
    });
    // The host is this connection's context, so if host is destroyed first, no action runs. The
    // see-list flag takes precedence over a recorded row. With neither, chosen receives an empty
    // optional, meaning the sheet was dismissed.
    QObject::connect(sheet, &BottomSheet::dismissed, host, [result, toList, actions = std::move(actions)] {
        if (*toList) {
            if (actions.seeList) actions.seeList();
        } else if (actions.chosen) {
            actions.chosen(*result);
        }
    });
    sheet->open();
}

} // namespace lg
