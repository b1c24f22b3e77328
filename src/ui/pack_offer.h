#pragma once
// Offers one offline dictionary pack at the moment it becomes useful; a pack turned down is not
// offered again in this run.

#include <QCoroTask>
#include <QString>

class QWidget;

namespace lg {

class AppServices;

QCoro::Task<> offerPack(QWidget* page, AppServices& services, QString packId, QString blurb);
// A short message at the bottom of the page's window.
void _toast(QWidget* page, const QString& text);

} // namespace lg
