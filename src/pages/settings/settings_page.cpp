/*
 * Builds the Settings page as one scrolled column of panels and wires each control to a
 * SettingsController coroutine started with detach. The widgets keep no state of their own: render
 * reads the controller's State and Settings and rewrites every text, visibility and switch, and it
 * runs on each changed signal. Icons are drawn in renderIcons, which runs when the look changes
 * and again at the end of each render, because the link icon follows the token. The confirmation
 * dialogs, the pairing dialog, the level sheet and the forms-pack offer are made here and passed
 * to the controller as callables. Each show re-reads the counts, and a page opened as a route
 * scrolls once to the language block.
 */
#include "pages/settings/settings_page.h"

#include "data/api/service_url.h"
#include "data/detach.h"
#include "data/l10n.h"
#include "pages/settings/settings_widgets.h"
#include "services/app_services.h"
#include "ui/dialog_backdrop.h"
#include "ui/buttons.h"
#include "ui/icons.h"
#include "ui/layout_helpers.h"
#include "ui/level_sheet.h"
#include "ui/list_row.h"
#include "ui/look.h"
#include "ui/pack_offer.h"
#include "ui/page_title.h"
#include "ui/pair_prompt.h"
#include "ui/palette.h"
#include "ui/panel.h"
#include "ui/pill_chip.h"
#include "ui/route_frame.h"
#include "ui/section_label.h"
#include "ui/sheet_support.h"
#include "ui/spinner.h"
#include "ui/tone_label.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace lg {

using namespace Qt::StringLiterals;

namespace {

namespace glyph {
inline constexpr IconGlyph kDownload{0xf090};   // download
inline constexpr IconGlyph kLink{0xe157};       // link
inline constexpr IconGlyph kLinkOff{0xe16f};    // link_off
inline constexpr IconGlyph kSparkle{0xe65f};    // auto_awesome
inline constexpr IconGlyph kChatBubble{0xe0cb}; // chat_bubble_outline
inline constexpr IconGlyph kBin{0xe872};        // delete
inline constexpr IconGlyph kClock{0xe8b5};      // schedule
inline constexpr IconGlyph kChevron{0xe5cc};    // chevron_right
} // namespace glyph

// The fixed 22×22 box holds the 16- and 20-pixel pixmaps centred, so rows keep their layout when
// an icon changes.
QLabel* iconLabel(QWidget* parent = nullptr) {
    auto* label = new QLabel(parent);
    label->setFixedSize(22, 22);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

void setIcon(QAbstractButton* button, IconGlyph glyph, const QColor& colour) {
    // The pixmap is drawn at the button's device pixel ratio and is redrawn in renderIcons.
    button->setIcon(QIcon(iconPixmap(glyph, 18, colour, true, button->devicePixelRatioF())));
    button->setIconSize(QSize(18, 18));
}

// A text button at the left of its panel, with an icon before the caption.
QPushButton* linkButton(const QString& objectName, Tone tone) {
    // Created with no caption. render sets the translated text and renderIcons the icon.
    QPushButton* button = textButton({}, tone);
    button->setObjectName(objectName);
    return button;
}

// "x.y MB", with the decimal comma of the Portuguese and Russian interfaces.
QString megabytes(double mb, const QString& ui) {
    // One decimal place, and any interface but "en" gets a comma: 3.46 gives "3.5 MB", or "3,5 MB"
    // in Portuguese.
    QString text = QString::number(mb, 'f', 1);
    if (ui != u"en") text.replace(u'.', u',');
    return text + u" MB"_s;
}

// A title over a muted line, for the left side of a row.
QWidget* titledLines(ToneLabel* title, ToneLabel* line) {
    // The holder has no parent until the caller adds it to a row layout.
    auto* holder = new QWidget;
    auto* column = columnOf(holder, 2);
    column->addWidget(title);
    column->addWidget(line);
    return holder;
}

} // namespace

SettingsPage::SettingsPage(AppServices& services, bool asRoute, QWidget* parent)
    : QWidget(parent), m_services(services), m_controller(new SettingsController(services, this)) {
    setObjectName(u"settingsPage"_s);
    setFocusPolicy(Qt::StrongFocus);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* title = new PageTitle(u"Settings"_s, services);
    connect(title, &PageTitle::menuRequested, this, &SettingsPage::menuRequested);
    auto* titleHolder = new QWidget;
    auto* titleRow = rowOf(titleHolder, 0);
    titleRow->setContentsMargins(16, 8, 16, 4);
    // Back at the left, where every page over the shell has it.
    if (asRoute) titleRow->addWidget(makeBackButton(services.l10n(), this), 0, Qt::AlignVCenter);
    // Only a page opened as a route jumps to the language block, and only on its first show.
    m_openAtLanguage = asRoute;
    titleRow->addWidget(title, 1);
    column->addWidget(titleHolder);

    const RowList list = rowList(this, u"settingsList"_s, QMargins(16, 8, 16, 32));
    m_scroll = list.area;
    column->addWidget(m_scroll, 1);
    QVBoxLayout* rows = list.rows;
    // Inserting at count() - 1 keeps whatever item rowList left last at the end, below every part
    // added. gap is the space left under the part.
    const auto add = [rows](QWidget* part, int gap) { rows->insertWidget(rows->count() - 1, withGapBelow(part, gap)); };
    // Section labels take the shared l10n, so they follow the interface language.
    const auto section = [&](const QString& english) { add(new SectionLabel(services.l10n(), english), 8); };

    // The order of these calls is the order of the panels on screen.
    add(buildUpdate(), 16);
    section(u"Device"_s);
    add(buildDevice(), 20);
    section(u"Reminders"_s);
    add(buildReminders(), 20);
    section(u"Study"_s);
    add(buildStudy(), 20);
    section(u"Offline"_s);
    add(buildOffline(), 20);

    // Kept as a member because showEvent scrolls to it.
    m_languageSection = new SectionLabel(services.l10n(), u"Language"_s);
    add(m_languageSection, 8);
    m_language = new RowPicker;
    m_language->setObjectName(u"languagePicker"_s);
    connect(m_language, &RowPicker::chosen, this, [this](const QString& code) {
        // The page's offerForms becomes the controller's Sheet. The controller calls it only when
        // Russian is chosen.
        detach(m_controller->chooseLanguage(code, [this] { return offerForms(); }), "interface language");
    });
    add(new Panel(m_language, 14), 20);

    section(u"Appearance"_s);
    auto* look = new QWidget;
    auto* lookColumn = columnOf(look, 14);
    m_textSize = new RowPicker;
    m_textSize->setObjectName(u"textSizePicker"_s);
    connect(m_textSize, &RowPicker::chosen, this, [this](const QString& label) {
        // The picker's value is an English label, turned into its scale here.
        detach(m_controller->setTextScale(SettingsController::textScaleOf(label)), "text size");
    });
    lookColumn->addWidget(m_textSize);
    lookColumn->addWidget(new Divider);
    m_light = makeSwitchRow();
    m_light.toggle->setObjectName(u"lightSwitch"_s);
    // The theme row has a title only.
    m_light.subtitle->hide();
    // toggleTheme runs at once. render later sets the switch from the controller's light value,
    // not from the click.
    connect(m_light.toggle, &Switch::clicked, m_controller, &SettingsController::toggleTheme);
    lookColumn->addWidget(m_light.row);
    add(new Panel(look, 14), 20);

    m_closing = new TextBlock({}, 12, Tone::muted, 150);
    m_closing->setObjectName(u"settingsClosing"_s);
    add(m_closing, 0);

    // Icons are redrawn whenever the look changes, since their colours come from the palette.
    followLook(this, [this] { renderIcons(); });
    // Every change in the controller redraws the whole page.
    connect(m_controller, &SettingsController::changed, this, &SettingsPage::render);
    connect(m_controller, &SettingsController::notice, this, [this](const QString& text) { _toast(this, text); });
    // The first render fills the page from the stored settings at once. The counts follow when
    // initState's refresh emits changed.
    render();
    detach(m_controller->initState(), "settings load");
}

SettingsPage::SwitchRow SettingsPage::makeSwitchRow() {
    SwitchRow made{};
    made.row = new QWidget;
    auto* row = rowOf(made.row, 12);
    made.title = new ToneLabel({}, 15);
    made.subtitle = new ToneLabel({}, 12.5, Tone::muted);
    row->addWidget(titledLines(made.title, made.subtitle), 1);
    made.toggle = new Switch;
    row->addWidget(made.toggle, 0, Qt::AlignVCenter);
    return made;
}

// render hides this panel whenever there is no update.
QWidget* SettingsPage::buildUpdate() {
    auto* inner = new QWidget;
    auto* row = rowOf(inner, 10);
    m_updateIcon = iconLabel();
    row->addWidget(m_updateIcon, 0, Qt::AlignVCenter);
    m_updateText = new ToneLabel({}, 14);
    row->addWidget(m_updateText, 1);
    m_updateDownload = textButton({}, Tone::accent);
    m_updateDownload->setObjectName(u"updateDownload"_s);
    connect(m_updateDownload, &QPushButton::clicked, this, [this] {
        // The update is read again on click, so a click after it has gone does nothing.
        if (const auto& update = m_controller->update()) openLink(m_services, this, QUrl(update->url));
    });
    row->addWidget(m_updateDownload, 0, Qt::AlignVCenter);
    auto* panel = new Panel(inner, 14);
    panel->setObjectName(u"updatePanel"_s);
    m_update = panel;
    return panel;
}

QWidget* SettingsPage::buildDevice() {
    auto* inner = new QWidget;
    auto* column = columnOf(inner, 10);

    auto* line = new QWidget;
    auto* row = rowOf(line, 10);
    m_linkIcon = iconLabel();
    row->addWidget(m_linkIcon, 0, Qt::AlignVCenter);
    m_deviceText = new ToneLabel({}, 15);
    m_deviceText->setObjectName(u"deviceText"_s);
    // Plain text, so the token's characters are never read as markup.
    m_deviceText->setTextFormat(Qt::PlainText);
    row->addWidget(m_deviceText, 1);
    m_pairSpinner = new Spinner(20);
    row->addWidget(m_pairSpinner, 0, Qt::AlignVCenter);
    // Shown as they are in every language.
    m_pair = textButton(u"Pair"_s, Tone::accent);
    m_pair->setObjectName(u"pairButton"_s);
    connect(m_pair, &QPushButton::clicked, this, [this] {
        // The pairing dialog is handed over as a Dialog. Its result is not used; the refresh that
        // follows reads the token.
        detach(m_controller->_pair([this] { return showPairDialog(this, m_services); }), "pairing");
    });
    row->addWidget(m_pair, 0, Qt::AlignVCenter);
    m_unpair = textButton(u"Unpair"_s, Tone::red);
    m_unpair->setObjectName(u"unpairButton"_s);
    connect(m_unpair, &QPushButton::clicked, this,
            [this] { detach(m_controller->_unpair([this] { return confirmUnpair(); }), "unpairing"); });
    row->addWidget(m_unpair, 0, Qt::AlignVCenter);
    column->addWidget(line);

    m_waiting = new ToneLabel({}, 13, Tone::muted);
    m_waiting->setObjectName(u"answersWaiting"_s);
    column->addWidget(m_waiting);

    m_features = linkButton(u"featuresButton"_s, Tone::text);
    // Forwarded as the page's signal, for whatever shows the features.
    connect(m_features, &QPushButton::clicked, this, &SettingsPage::featuresRequested);
    column->addWidget(m_features, 0, Qt::AlignLeft);
    m_bot = linkButton(u"botButton"_s, Tone::text);
    connect(m_bot, &QPushButton::clicked, this, [this] { openBot(m_services, this); });
    column->addWidget(m_bot, 0, Qt::AlignLeft);
    m_delete = linkButton(u"deleteAccount"_s, Tone::red);
    connect(m_delete, &QPushButton::clicked, this,
            [this] { detach(m_controller->_deleteAccount([this] { return confirmDeletion(); }), "account deletion"); });
    column->addWidget(m_delete, 0, Qt::AlignLeft);
    return new Panel(inner, 14);
}

// The details block under the switch is hidden by render while reminders are off.
QWidget* SettingsPage::buildReminders() {
    auto* inner = new QWidget;
    auto* column = columnOf(inner, 14);
    m_notify = makeSwitchRow();
    m_notify.toggle->setObjectName(u"notifySwitch"_s);
    connect(m_notify.toggle, &Switch::clicked, this,
            [this](bool on) { detach(m_controller->setNotify(on), "reminders switch"); });
    column->addWidget(m_notify.row);

    m_reminderDetails = new QWidget;
    auto* details = columnOf(m_reminderDetails, 12);
    details->addWidget(new Divider);
    m_every = new RowPicker;
    m_every->setObjectName(u"everyPicker"_s);
    connect(m_every, &RowPicker::chosen, this, [this](const QString& option) {
        // An option such as "30 min" gives 30. An option with no leading number is ignored.
        if (const auto n = SettingsController::leadingNumber(option)) detach(m_controller->setIntervalMin(*n), "interval");
    });
    details->addWidget(m_every);
    m_from = new RowPicker;
    m_from->setObjectName(u"fromPicker"_s);
    connect(m_from, &RowPicker::chosen, this, [this](const QString& option) {
        // "9:00" gives 9, a whole hour.
        if (const auto n = SettingsController::leadingNumber(option)) detach(m_controller->setStartHour(*n), "start hour");
    });
    details->addWidget(m_from);
    m_until = new RowPicker;
    m_until->setObjectName(u"untilPicker"_s);
    connect(m_until, &RowPicker::chosen, this, [this](const QString& option) {
        if (const auto n = SettingsController::leadingNumber(option)) detach(m_controller->setEndHour(*n), "end hour");
    });
    details->addWidget(m_until);
    auto* queued = new QWidget;
    auto* queuedRow = rowOf(queued, 8);
    m_clockIcon = iconLabel();
    queuedRow->addWidget(m_clockIcon);
    m_queued = new ToneLabel({}, 13, Tone::muted);
    m_queued->setObjectName(u"remindersQueued"_s);
    queuedRow->addWidget(m_queued, 1);
    details->addWidget(queued);
    column->addWidget(m_reminderDetails);
    return new Panel(inner, 14);
}

QWidget* SettingsPage::buildStudy() {
    auto* inner = new QWidget;
    auto* column = columnOf(inner, 14);
    m_level = new ListRow(ListRow::Frame::hover);
    m_level->setObjectName(u"startingLevel"_s);
    m_level->setRowMargins(0, 4, 0, 4); // in line with the rows around it
    m_level->addLine({}, 15);
    m_level->addLine({}, 12.5, Tone::muted);
    auto* chevron = iconLabel();
    chevron->setObjectName(u"levelChevron"_s);
    m_level->setTrailing(chevron);
    connect(m_level, &ListRow::clicked, this, [this] {
        // The level sheet is wrapped in a coroutine, so the controller can await it like any other
        // Sheet.
        detach(m_controller->pickLevel([this]() -> QCoro::Task<> { co_await pickStartLevel(this, m_services); }),
               "starting level");
    });
    column->addWidget(m_level);
    column->addWidget(new Divider);

    m_quiz = makeSwitchRow();
    m_quiz.toggle->setObjectName(u"quizSwitch"_s);
    connect(m_quiz.toggle, &Switch::clicked, this,
            [this](bool on) { detach(m_controller->setQuizMode(on), "quiz switch"); });
    column->addWidget(m_quiz.row);
    column->addWidget(new Divider);

    auto* courses = new QWidget;
    auto* coursesRow = rowOf(courses, 8);
    m_coursesCaption = new ToneLabel({}, 15);
    coursesRow->addWidget(m_coursesCaption, 1);
    // One chip per table entry, in table order. m_courseChips shares the table's indices, and
    // render relies on that.
    for (const SettingsController::Course& course : SettingsController::courseTable()) {
        auto* chip = new PillChip(course.name);
        chip->setObjectName(u"course_"_s + course.code);
        chip->setFocusPolicy(Qt::StrongFocus);
        // Drawn from the stored courses, not from its own toggling.
        chip->setCheckable(false);
        connect(chip, &PillChip::clicked, this,
                [this, code = course.code] { detach(m_controller->toggleCourse(code), "courses"); });
        coursesRow->addWidget(chip, 0, Qt::AlignVCenter);
        m_courseChips.append(chip);
    }
    column->addWidget(courses);
    return new Panel(inner, 14);
}

QWidget* SettingsPage::buildOffline() {
    auto* inner = new QWidget;
    auto* column = columnOf(inner, 14);

    auto* deck = new QWidget;
    auto* deckRow = rowOf(deck, 10);
    m_deckTitle = new ToneLabel({}, 15);
    m_deckLine = new ToneLabel({}, 12.5, Tone::muted);
    m_deckLine->setObjectName(u"deckLine"_s);
    deckRow->addWidget(titledLines(m_deckTitle, m_deckLine), 1);
    m_sync = textButton({}, Tone::accent);
    m_sync->setObjectName(u"syncButton"_s);
    connect(m_sync, &QPushButton::clicked, this, [this] { detach(m_controller->syncDecks(), "deck sync"); });
    deckRow->addWidget(m_sync, 0, Qt::AlignVCenter);
    column->addWidget(deck);

    auto* cache = new QWidget;
    auto* cacheRow = rowOf(cache, 10);
    m_cacheTitle = new ToneLabel({}, 15);
    m_cacheLine = new ToneLabel({}, 12.5, Tone::muted);
    m_cacheLine->setObjectName(u"cacheLine"_s);
    cacheRow->addWidget(titledLines(m_cacheTitle, m_cacheLine), 1);
    m_clear = textButton({}, Tone::accent);
    m_clear->setObjectName(u"clearCache"_s);
    connect(m_clear, &QPushButton::clicked, this, [this] { detach(m_controller->clearAudioCache(), "audio cache"); });
    cacheRow->addWidget(m_clear, 0, Qt::AlignVCenter);
    column->addWidget(cache);
    column->addWidget(new Divider);

    m_packsCaption = new ToneLabel({}, 15, Tone::text, QFont::DemiBold);
    column->addWidget(m_packsCaption);
    m_packsNote = new ToneLabel({}, 12.5, Tone::muted);
    column->addWidget(m_packsNote);
    // One line per pack the catalogue can list, filled by position.
    for (qsizetype i = 0; i < m_services.dictionary().packCatalogue().size(); ++i) {
        PackLine pack{};
        pack.row = new QWidget;
        auto* row = rowOf(pack.row, 10);
        pack.title = new ToneLabel({}, 14);
        pack.status = new ToneLabel({}, 12.5, Tone::muted);
        pack.status->setObjectName(u"packStatus"_s);
        row->addWidget(titledLines(pack.title, pack.status), 1);
        pack.percent = new ToneLabel({}, 13, Tone::accent);
        pack.percent->setObjectName(u"packPercent"_s);
        row->addWidget(pack.percent, 0, Qt::AlignVCenter);
        pack.remove = textButton({}, Tone::red);
        pack.remove->setObjectName(u"packDelete"_s);
        row->addWidget(pack.remove, 0, Qt::AlignVCenter);
        pack.download = textButton({}, Tone::accent);
        pack.download->setObjectName(u"packDownload"_s);
        row->addWidget(pack.download, 0, Qt::AlignVCenter);
        // The id is looked up at click time from the current rows, because the list shifts when
        // "ru" packs are hidden or shown. A position with no row gives an empty id, and the click
        // then does nothing.
        const auto idAt = [this, i] {
            const QList<SettingsController::PackRow> rows = m_controller->packRows();
            return i < rows.size() ? rows.at(i).id : QString();
        };
        connect(pack.remove, &QPushButton::clicked, this, [this, idAt] {
            if (const QString id = idAt(); !id.isEmpty()) detach(m_controller->deletePack(id), "pack removal");
        });
        connect(pack.download, &QPushButton::clicked, this, [this, idAt] {
            if (const QString id = idAt(); !id.isEmpty()) detach(m_controller->downloadPack(id), "pack download");
        });
        column->addWidget(pack.row);
        m_packs.append(pack);
    }
    return new Panel(inner, 14);
}

// Each call redraws every icon at the current pixel ratio and palette.
void SettingsPage::renderIcons() {
    const double ratio = devicePixelRatioF();
    const SettingsController::State& s = m_controller->state();
    m_updateIcon->setPixmap(iconPixmap(glyph::kDownload, 20, kAccent(), true, ratio));
    // Linked shows the link glyph in accent, and otherwise the unlinked glyph muted, including
    // while the link is unknown.
    m_linkIcon->setPixmap(iconPixmap(s.token ? glyph::kLink : glyph::kLinkOff, 20, s.token ? kAccent() : kMuted(), true, ratio));
    m_clockIcon->setPixmap(iconPixmap(glyph::kClock, 16, kMuted(), true, ratio));
    // The trailing widget is only drawn on when it is the label set in buildStudy.
    if (auto* chevron = qobject_cast<QLabel*>(m_level->trailing()))
        chevron->setPixmap(iconPixmap(glyph::kChevron, 20, kMuted(), true, ratio));
    setIcon(m_features, glyph::kSparkle, kText());
    setIcon(m_bot, glyph::kChatBubble, kText());
    setIcon(m_delete, glyph::kBin, kRed());
}

void SettingsPage::render() {
    const SettingsController::State& s = m_controller->state();
    const Settings& settings = m_controller->settings();
    const auto t = [this](const QString& english) { return m_controller->t(english); };
    // Whatever the user cannot act on any more hands the focus back to the page.
    QWidget* focused = focusWidget();

    // The update notice.
    const auto& update = m_controller->update();
    // The panel shows only while the notifiers report an update.
    m_update->setVisible(update.has_value());
    if (update) {
        m_updateText->setText(t(u"A newer version is available"_s) + u": "_s + update->version + u" ("_s +
                              QString::number(update->build) + u")"_s);
        m_updateDownload->setText(t(u"Download"_s));
    }

    // Device.
    const bool linked = s.token.has_value();
    // Only the first eight characters of the token are shown: "abcdef123456" becomes "Paired ·
    // abcdef12…". An unknown link shows the keychain message in place of "Not paired".
    m_deviceText->setText(linked            ? u"Paired · "_s + s.token->left(8) + u"…"_s
                          : s.tokenUnknown ? t(u"The keychain is not answering, so this device's link cannot be "
                                               u"read yet — trying again…"_s)
                                           : t(u"Not paired"_s));
    m_deviceText->setTone(s.tokenUnknown ? Tone::muted : Tone::text);
    m_pairSpinner->setVisible(s.pairing);
    // Pair appears only when the link is known to be absent and no dialog is open. Unpair appears
    // only when a token is held.
    m_pair->setVisible(!s.pairing && !linked && !s.tokenUnknown);
    m_unpair->setVisible(!s.pairing && linked);
    m_waiting->setVisible(s.answersWaiting > 0);
    // The plural is built in English only: 1 gives "1 answer waiting to sync" and 3 gives "3
    // answers waiting to sync". The line is hidden at 0.
    m_waiting->setText(QString::number(s.answersWaiting) + u" answer"_s + (s.answersWaiting == 1 ? u""_s : u"s"_s) +
                       u" waiting to sync"_s);
    m_features->setText(t(u"What Lingrove does"_s));
    m_bot->setText(t(u"Open the bot"_s));
    m_delete->setText(t(u"Delete my account"_s));
    // Deleting the account is offered only with a linked device.
    m_delete->setVisible(linked);

    // Reminders.
    m_notify.title->setText(t(u"A card now and then"_s));
    // No bot beside a service on this computer: nothing to say about Telegram.
    m_notify.subtitle->setText(isLocalService(m_services.serviceUrl())
                                   ? t(u"Scheduled on this computer — works offline"_s)
                                   : t(u"Scheduled on this device — works offline, ignores Telegram"_s));
    {
        // The switch's signals are blocked while it is set from the stored value, so a redraw does
        // not pass for a user's change.
        const QSignalBlocker block(m_notify.toggle);
        m_notify.toggle->setChecked(settings.notify);
    }
    m_notify.toggle->setAccessibleName(m_notify.title->text());
    m_reminderDetails->setVisible(settings.notify);
    // Each choice's value and label are the same text, for example 30 gives "30 min" twice.
    // leadingNumber then reads the value back.
    const auto options = [](QList<int> values, const QString& suffix) {
        QList<Choice> choices;
        for (int value : values) choices.append({QString::number(value) + suffix, QString::number(value) + suffix});
        return choices;
    };
    const QString interval = QString::number(settings.intervalMin) + u" min"_s;
    // The current value is passed as both the shown text and the selected key.
    m_every->set(t(u"Every"_s), interval, options({15, 30, 60, 120}, u" min"_s), interval);
    const QString from = QString::number(settings.startHour) + u":00"_s;
    m_from->set(t(u"From"_s), from, options({6, 7, 8, 9, 10, 11, 12}, u":00"_s), from);
    const QString until = QString::number(settings.endHour) + u":00"_s;
    m_until->set(t(u"Until"_s), until, options({15, 16, 17, 18, 19, 20, 21, 22, 23}, u":00"_s), until);
    // Nothing is planned for an unpaired computer: say why, rather than a bare "0 reminders queued".
    m_queued->setText(linked || s.tokenUnknown ? QString::number(s.remindersQueued) + u" reminders queued"_s
                                               : t(u"Reminders begin once this computer is paired."_s));

    // Study.
    m_level->line(0)->setText(t(u"Starting level"_s));
    m_level->line(1)->setText(t(u"Skip what you already know — the words come back later to be checked"_s));
    m_quiz.title->setText(t(u"Four options"_s));
    m_quiz.subtitle->setText(settings.quizMode ? t(u"Pick the right meaning — fast, one-handed"_s)
                                               : t(u"Flip the card and grade yourself on all four buttons"_s));
    {
        const QSignalBlocker block(m_quiz.toggle);
        m_quiz.toggle->setChecked(settings.quizMode);
    }
    m_quiz.toggle->setAccessibleName(m_quiz.title->text());
    m_coursesCaption->setText(t(u"Courses"_s));
    const QList<SettingsController::Course>& table = SettingsController::courseTable();
    // Chips and table share indices. A chip is highlighted only when its code is in the stored
    // courses.
    for (qsizetype i = 0; i < table.size(); ++i) {
        PillChip* chip = m_courseChips.at(i);
        const bool on = settings.courses.contains(table.at(i).code);
        chip->setHighlighted(on);
        // The chips are not checkable, so the check mark in the accessible name carries their on
        // state.
        chip->setAccessibleName(table.at(i).name + (on ? u" ✓"_s : QString()));
    }

    // Offline.
    m_deckTitle->setText(t(u"Deck"_s));
    m_deckLine->setText(m_controller->deckLine());
    m_sync->setText(t(u"Sync"_s));
    m_cacheTitle->setText(t(u"Audio cache"_s));
    // Bytes become megabytes by two divisions by 1024: 5242880 bytes give "5.0 MB".
    m_cacheLine->setText(megabytes(double(s.cacheBytes) / 1024 / 1024, settings.ui));
    m_clear->setText(t(u"Clear"_s));
    m_packsCaption->setText(t(u"Offline dictionaries"_s));
    m_packsNote->setText(t(u"Downloaded packs answer even with no connection."_s));
    renderPacks();

    // Language.
    const QString uiName = settings.ui == u"ru"_s ? u"Русский"_s : settings.ui == u"pt"_s ? u"Português"_s : u"English"_s;
    // Any code other than "ru" or "pt" shows and selects English.
    m_language->set(t(u"Interface & translations"_s), uiName,
                    {{u"en"_s, u"English"_s}, {u"pt"_s, u"Português"_s}, {u"ru"_s, u"Русский"_s}},
                    settings.ui == u"ru"_s || settings.ui == u"pt"_s ? settings.ui : u"en"_s);

    // Appearance.
    const QString size = SettingsController::textSizeLabel(settings.textScale);
    QList<Choice> sizes;
    // Choices are keyed by the English label and shown translated. The current choice is matched
    // by its English label.
    for (const QString& label : SettingsController::textSizeLabels()) sizes.append({label, t(label)});
    m_textSize->set(t(u"Text size"_s), t(size), sizes, size);
    m_light.title->setText(t(u"Light theme"_s));
    {
        const QSignalBlocker block(m_light.toggle);
        // Set without signals, as the other switches are. The theme value comes from the
        // notifiers, not from Settings.
        m_light.toggle->setChecked(m_controller->light());
    }
    m_light.toggle->setAccessibleName(m_light.title->text());
    // A service on this computer has no chat bot: the note and the bot's row say what works here.
    const bool local = isLocalService(m_services.serviceUrl());
    // The bot row is shown only when the service is not on this computer.
    m_bot->setVisible(!local);
    m_closing->setText(local ? t(u"European Portuguese only. No subscriptions, no ads, no streaks.\nConversation "
                                 u"practice lives on the Coach page."_s)
                             : t(u"European Portuguese only. No subscriptions, no ads, no streaks.\nVoice practice "
                                 u"lives in the bot: send /talk."_s));

    // Icons are redrawn here because the link glyph and its colour follow the token read in this
    // render.
    renderIcons();
    // A focused widget that this render hid or disabled hands the focus back to the page, so keys
    // keep reaching it.
    if (focused && (!focused->isVisibleTo(this) || !focused->isEnabled())) setFocus(Qt::OtherFocusReason);
}

// Lines are matched to rows by position. Lines beyond the rows are hidden, and their buttons
// resolve to an empty id.
void SettingsPage::renderPacks() {
    const QList<SettingsController::PackRow> rows = m_controller->packRows();
    const QString ui = m_controller->settings().ui;
    for (qsizetype i = 0; i < m_packs.size(); ++i) {
        const PackLine& line = m_packs.at(i);
        line.row->setVisible(i < rows.size());
        if (i >= rows.size()) continue;
        const SettingsController::PackRow& pack = rows.at(i);
        line.title->setText(m_controller->t(pack.title));
        const QString figures = l10n::count(pack.entries, ui) + u" · "_s + megabytes(pack.megabytes, ui);
        // The status line of an installed pack starts with a check mark and "installed" and is
        // drawn in accent.
        line.status->setText(pack.installed ? u"✓ "_s + m_controller->t(u"installed"_s) + u" · "_s + figures : figures);
        line.status->setTone(pack.installed ? Tone::accent : Tone::muted);
        // While a pack downloads, only its percent shows. Delete or Download appears once it is
        // done, depending on whether it is installed.
        const bool downloading = pack.percent.has_value();
        line.percent->setVisible(downloading);
        if (downloading) line.percent->setText(QString::number(*pack.percent) + u"%"_s);
        line.remove->setVisible(!downloading && pack.installed);
        line.remove->setText(m_controller->t(u"Delete"_s));
        line.download->setVisible(!downloading && !pack.installed);
        line.download->setText(m_controller->t(u"Download"_s));
    }
}

QCoro::Task<bool> SettingsPage::confirmDeletion() {
    const auto t = [this](const QString& english) { return m_controller->t(english); };
    // "delete" names the dialog and its buttons for lookup by object name.
    return confirm(u"delete"_s, t(u"Delete my account"_s),
                   t(u"Your profile, review history and the cards you added are removed from the server. "
                     u"The shared deck stays. This cannot be undone."_s),
                   t(u"Delete"_s));
}

QCoro::Task<bool> SettingsPage::confirmUnpair() {
    const auto t = [this](const QString& english) { return m_controller->t(english); };
    // Pairing again needs a new code: say where it comes from before the token is gone.
    const QString text = isLocalService(m_services.serviceUrl())
                             ? t(u"Your progress stays with the Lingrove service. Pairing again needs a new code from "
                                 u"lingrove-service link-code."_s)
                             : t(u"Your progress stays with the Lingrove service. Pairing again needs a new code: "
                                 u"send /link to the bot."_s);
    return confirm(u"unpair"_s, t(u"Unpair this computer?"_s), text, t(u"Unpair"_s));
}

QCoro::Task<bool> SettingsPage::confirm(QString name, QString title, QString text, QString action) {
    const auto t = [this](const QString& english) { return m_controller->t(english); };
    // The dialog deletes itself when closed, and the result is read when it finishes.
    auto* dialog = new QDialog(this);
    dialog->setObjectName(name + u"Dialog"_s);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(title);
    dialog->setModal(true);
    // The background takes the palette's panel colour at the time the dialog is opened.
    dialog->setStyleSheet(QStringLiteral("QDialog { background: %1; }").arg(kPanel().name()));
    dialog->setMinimumWidth(360);
    auto* column = new QVBoxLayout(dialog);
    column->setContentsMargins(24, 22, 24, 18);
    column->setSpacing(12);
    column->addWidget(new ToneLabel(title, 20, Tone::text, QFont::Bold));
    column->addWidget(new TextBlock(text, 14, Tone::muted, 140));
    auto* cancel = textButton(t(u"Cancel"_s), Tone::text);
    cancel->setObjectName(name + u"Cancel"_s);
    // The confirming button carries the action's own word in red.
    auto* confirm = textButton(action, Tone::red);
    confirm->setObjectName(name + u"Confirm"_s);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(confirm);
    column->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    connect(confirm, &QPushButton::clicked, dialog, &QDialog::accept);
    dimBehind(dialog);
    // open shows the dialog modally without blocking, and the coroutine waits for it below.
    dialog->open();
    // The focus starts on Cancel, so a stray key press does not confirm.
    cancel->setFocus(Qt::OtherFocusReason);
    const int result = co_await untilFinished(dialog);
    // Only Accept, given by the confirm button, returns true. Cancel or closing the dialog returns
    // false.
    co_return result == QDialog::Accepted;
}

QCoro::Task<> SettingsPage::offerForms() {
    // Offers the "ru_forms" pack with a translated line on what it adds.
    co_await offerPack(this, m_services, u"ru_forms"_s,
                       m_controller->t(u"Russian in any case form, offline: «кошкой» finds «кошка»."_s));
}

void SettingsPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Reminders planned, answers sent and recordings fetched since the last read (the start-up sync
    // runs after the page is made) change the counts: coming back shows them as they are.
    detach(m_controller->_refresh(), "settings refresh");
    if (m_openAtLanguage) {
        // Cleared first, so later shows leave the scroll position alone.
        m_openAtLanguage = false;
        // After the first layout, so the rows above have their heights.
        QTimer::singleShot(0, this, [this] {
            // The label's top within the scrolled content becomes the scroll bar's value, which
            // brings the block to the top of the view.
            const int top = m_languageSection->mapTo(m_scroll->widget(), QPoint(0, 0)).y();
            m_scroll->verticalScrollBar()->setValue(top);
            m_language->setFocus(Qt::OtherFocusReason);
        });
    }
}

void SettingsPage::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Only a bare Return or Enter counts. Any modifier passes the key on unchanged.
    if (enter && event->modifiers() == Qt::NoModifier) {
        // Buttons, switches, chips and pickers here all answer to Enter as to Space.
        if (auto* button = qobject_cast<QAbstractButton*>(focusWidget()); button && isAncestorOf(button)) {
            button->click();
            return;
        }
    }
    // Keys not handled here take the normal QWidget path.
    QWidget::keyPressEvent(event);
}

} // namespace lg
