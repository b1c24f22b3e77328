// The choice menu: the current choice checked, a pick returns its key, dismissing returns none.

#include "ui/choice_menu.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using namespace lg;

namespace {

const QList<Choice> kLanguages{{QStringLiteral("auto"), QStringLiteral("Auto")},
                               {QStringLiteral("pt"), QStringLiteral("Portuguese")},
                               {QStringLiteral("en"), QStringLiteral("English")}};

// Acts on the anchor's menu once it is shown, from inside the menu's own event loop.
void whenOpen(QWidget* anchor, std::function<void(QMenu*)> act) {
    auto* poll = new QTimer(anchor);
    QObject::connect(poll, &QTimer::timeout, anchor, [anchor, act, poll] {
        auto* menu = anchor->findChild<QMenu*>(QStringLiteral("choiceMenu"));
        if (!menu || !menu->isVisible())
            return;
        poll->deleteLater();
        act(menu);
    });
    poll->start(20);
}

} // namespace

class ChoiceMenuTest : public QObject {
    Q_OBJECT

private slots:
    void currentChoiceIsChecked() {
        QWidget parent;
        QMenu* menu = buildChoiceMenu(&parent, kLanguages, QStringLiteral("pt"));
        const QList<QAction*> actions = menu->actions();
        QCOMPARE(actions.size(), 3);
        QCOMPARE(actions[1]->text(), QStringLiteral("Portuguese"));
        QVERIFY(actions[1]->isChecked());
        QVERIFY(!actions[0]->isChecked() && !actions[2]->isChecked());
    }

    void pickReturnsTheKeyAndDismissReturnsNone() {
        QPushButton anchor(QStringLiteral("From"));
        anchor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&anchor));
        whenOpen(&anchor, [](QMenu* menu) {
            menu->setActiveAction(menu->actions().at(2));
            QTest::keyClick(menu, Qt::Key_Return);
        });
        QCOMPARE(pickChoice(&anchor, kLanguages, QStringLiteral("pt")), std::optional<QString>(QStringLiteral("en")));
        whenOpen(&anchor, [](QMenu* menu) { QTest::keyClick(menu, Qt::Key_Escape); });
        QCOMPARE(pickChoice(&anchor, kLanguages, QStringLiteral("pt")), std::nullopt);
    }
};

QTEST_MAIN(ChoiceMenuTest)
#include "test_choice_menu.moc"
