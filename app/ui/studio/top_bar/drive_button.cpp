#include "app/ui/studio/top_bar/drive_button.h"

DriveButton::DriveButton(AppController&, QWidget* parent) : QWidget(parent) { setObjectName("top-bar-drive"); }
