/*
 * Only passes the parent on; the behaviour comes from KitBase.
 */
#include "kit/KitWidget.h"

KitWidget::KitWidget(QWidget *parent) : KitBase<QWidget>(parent) {}
