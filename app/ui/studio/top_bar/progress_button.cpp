#include "app/ui/studio/top_bar/progress_button.h"

ProgressButton::ProgressButton(AppController&, QWidget* parent) : QWidget(parent) { setObjectName("top-bar-progress"); }
