/*
 * Builds the first row of a page: a mark, the title label over a flag rule, any action widgets the
 * caller passes, the language chips and a round menu button whose click is passed on as
 * menuRequested. The title is kept as an English key and looked up again on every languageChanged
 * from the shared L10n, unless setLiteralTitle has switched it to text shown as given. The label's
 * font is set through followLook with uiFont at 22 px bold.
 */
#include "ui/page_title.h"

#include "data/l10n.h"
#include "services/app_services.h"
#include "ui/elided_label.h"
#include "ui/flag_rule.h"
#include "ui/icons.h"
#include "ui/language_chips.h"
#include "ui/lingrove_mark.h"
#include "ui/look.h"
#include "ui/palette.h"
#include "ui/text_scale.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace lg {

namespace {

class MenuButton : public QToolButton {
  public:
    explicit MenuButton(QWidget* parent) : QToolButton(parent) {
        setObjectName(QStringLiteral("menuButton"));
        setFixedSize(44, 44);
        setCursor(Qt::PointingHandCursor);
        setAutoRaise(true);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The circle is inset 2 px from the 44×44 square so its antialiased edge is not clipped at
        // the widget's border.
        if (underMouse() || hasFocus()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(withAlpha(kMuted(), 0.12));
            painter.drawEllipse(QRectF(rect()).adjusted(2, 2, -2, -2));
        }
        paintIcon(painter, rect(), icons::kMenu, 28, kMuted());
    }
};

} // namespace

PageTitle::PageTitle(const QString& title, AppServices& services, const QList<QWidget*>& actions,
                     QWidget* parent)
    : QWidget(parent), m_l10n(services.l10n()), m_title(title) {
    setObjectName(QStringLiteral("pageTitle"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    row->addWidget(new LingroveMark(30, this), 0, Qt::AlignVCenter);
    row->addSpacing(10);

    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(5);
    m_label = new ElidedLabel(this);
    m_label->setObjectName(QStringLiteral("pageTitleText"));
    column->addWidget(m_label);
    column->addWidget(new FlagRule(46, 3, this));
    // Stretch 1 gives the title column all spare width, so the actions, chips and menu button keep
    // their own sizes at the right and a long title is elided instead.
    row->addLayout(column, 1);

    // Each action is preceded by 6 px of space, in the order the caller listed them; an empty list
    // adds nothing.
    for (QWidget* action : actions) {
        row->addSpacing(6);
        row->addWidget(action, 0, Qt::AlignVCenter);
    }
    row->addSpacing(8);
    row->addWidget(new LanguageChips(services.settings(), this), 0, Qt::AlignVCenter);
    row->addSpacing(4);
    m_menu = new MenuButton(this);
    row->addWidget(m_menu, 0, Qt::AlignVCenter);
    connect(m_menu, &QToolButton::clicked, this, &PageTitle::menuRequested);

    // Runs once here to fill the label and the tooltip before any language change; it uses m_menu,
    // so it must come after the button is created.
    retranslate();
    connect(&m_l10n, &L10n::languageChanged, this, &PageTitle::retranslate);
    followLook(m_label, [this] { m_label->setTextFont(uiFont(22, QFont::Bold)); });
}

QString PageTitle::shownTitle() const {
    return m_label->text();
}

void PageTitle::setLiteralTitle(const QString& text) {
    m_title = text;
    m_literal = true;
    m_label->setText(text);
}

void PageTitle::retranslate() {
    // A literal title is shown unchanged; otherwise m_title is an English key translated into the
    // current language.
    m_label->setText(m_literal ? m_title : m_l10n.t(m_title));
    m_menu->setToolTip(m_l10n.t(QStringLiteral("More")));
}

} // namespace lg
