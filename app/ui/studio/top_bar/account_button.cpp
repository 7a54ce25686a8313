#include "app/ui/studio/top_bar/account_button.h"

AccountButton::AccountButton(AppController&, QWidget* parent) : QWidget(parent) { setObjectName("top-bar-account"); }
