#include "ui/pack_offer.h"

#include "data/l10n.h"
#include "data/offline/offline_dict.h"
#include "data/offline/pack_error.h"
#include "services/app_services.h"
#include "ui/bottom_sheet.h"
#include "ui/look.h"
#include "ui/palette.h"
#include "ui/sheet_support.h"
#include "ui/snackbar.h"
#include "ui/text_scale.h"
#include "ui/tone_label.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

#include <memory>
#include <optional>

namespace lg {

using namespace Qt::StringLiterals;

namespace {

enum class Answer { None, NotNow, Download };

void styleButtons(QPushButton* notNow, QPushButton* download) {
    const int fontPx = qRound(14 * uiTextScale());
    notNow->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; color: %1;"
                                         " padding: 8px 14px; font-size: %2px; }"
                                         "QPushButton:hover { color: %3; }")
                              .arg(kMuted().name(), QString::number(fontPx), kText().name()));
    download->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: 1px solid %1; color: %2;"
                                           " border-radius: 10px; padding: 8px 20px; font-weight: 600;"
                                           " font-size: %3px; }")
                                .arg(kAccent().name(), kBg().name(), QString::number(fontPx)));
}

} // namespace

void _toast(QWidget* page, const QString& text) {
    if (!page)
        return;
    Snackbar::show(page->window(), text);
}

QCoro::Task<> offerPack(QWidget* page, AppServices& services, QString packId, QString blurb) {
    QPointer<QWidget> guard(page);
    OfflineDict& dict = services.dictionary();
    const L10n& l10n = services.l10n();
    const auto t = [&l10n](const QString& english) { return l10n.t(english); };
    co_await dict.scan();
    // Turned down packs are not offered again in this run, and one on screen not twice at once. A
    // pack on its way down is as good as installed: offering it again would start a second download.
    OfflineDict::Offers& offers = dict.offers();
    if (dict.installed(packId) || dict.downloadProgress().contains(packId) || offers.declined.contains(packId) ||
        offers.open.contains(packId))
        co_return;
    std::optional<PackInfo> pack;
    for (const PackInfo& info : dict.packCatalogue())
        if (info.id == packId)
            pack = info;
    if (!pack || !guard)
        co_return;
    // Written the reader's way, as the offers that lead here write it ("2,2 MB" in Portuguese).
    const QString size = l10n::decimal(pack->megabytes, l10n.language());

    auto* content = new QWidget;
    content->setObjectName(u"packOffer"_s);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(4, 0, 4, 4);
    column->setSpacing(0);
    auto* title = new ToneLabel(t(pack->title), 17, Tone::text, QFont::DemiBold);
    title->setObjectName(u"packOfferTitle"_s);
    column->addWidget(title);
    column->addSpacing(8);
    auto* blurbLabel = new TextBlock(blurb, 14, Tone::muted, 140);
    blurbLabel->setObjectName(u"packOfferBlurb"_s);
    column->addWidget(blurbLabel);
    column->addSpacing(8);
    auto* sizeLine = new ToneLabel(size + u" MB · "_s + t(u"works with no connection afterwards"_s), 12, Tone::muted);
    sizeLine->setObjectName(u"packOfferSize"_s);
    column->addWidget(sizeLine);
    column->addSpacing(16);
    // Any height the sheet gives beyond what the text needs goes above the buttons.
    column->addStretch(1);

    auto* notNow = new QPushButton(t(u"Not now"_s));
    notNow->setObjectName(u"packOfferNotNow"_s);
    notNow->setCursor(Qt::PointingHandCursor);
    auto* download = new QPushButton(t(u"Download"_s));
    download->setObjectName(u"packOfferDownload"_s);
    download->setCursor(Qt::PointingHandCursor);
    followLook(download, [notNow, download] { styleButtons(notNow, download); });
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    buttons->addWidget(notNow);
    buttons->addWidget(download);
    column->addLayout(buttons);

    auto* sheet = new BottomSheet(guard->window(), content);
    // Shared with the buttons: the sheet may outlive this frame by a moment.
    auto answer = std::make_shared<Answer>(Answer::None);
    const auto answerWith = [sheet, answer](Answer given) {
        if (*answer != Answer::None)
            return;
        *answer = given;
        sheet->dismiss();
    };
    QObject::connect(notNow, &QPushButton::clicked, sheet, [answerWith] { answerWith(Answer::NotNow); });
    QObject::connect(download, &QPushButton::clicked, sheet, [answerWith] { answerWith(Answer::Download); });

    offers.open.insert(packId);
    sheet->open();
    co_await untilClosed(sheet);
    offers.open.remove(packId);

    if (*answer != Answer::Download) {
        // "Not now", or the sheet was dismissed: not again in this run.
        offers.declined.insert(packId);
        co_return;
    }
    // Not declined when it fails: the same occasion may offer it again.
    std::optional<QString> failure;
    try {
        co_await dict.install(packId);
    } catch (const PackError& error) {
        failure = error.sentence();
    }
    if (failure && guard) _toast(guard, t(*failure));
}

} // namespace lg
