#include "components/popups/ServicePopup.h"

// Temporary: the status popup lands with the start-up work.
ServicePopup::ServicePopup(QWidget *parent) : KitWidget(parent) {}
ServicePopup::~ServicePopup() = default;
void ServicePopup::showMsg(const QString &, bool, double) {}
void ServicePopup::showNums(const QString &) {}
void ServicePopup::showSubline(const QString &) {}
void ServicePopup::showError(const QString &, const QString &, bool, double) {}
void ServicePopup::showMsgConfirm(const QString &, const QString &, bool, double, std::function<void()>) {}
void ServicePopup::remove(double, bool) {}
bool ServicePopup::isShown() const { return false; }
QString ServicePopup::headline() const { return {}; }
QString ServicePopup::subline() const { return {}; }
QString ServicePopup::progressText() const { return {}; }
bool ServicePopup::hasOkButton() const { return false; }
bool ServicePopup::isSpinnerVisible() const { return false; }
bool ServicePopup::isProgressVisible() const { return false; }
bool ServicePopup::isSublineVisible() const { return false; }
void ServicePopup::pressOk() {}
