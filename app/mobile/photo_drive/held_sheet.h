#pragma once

#include "app/models/photo.h"

class AppController;
class QWidget;

// The "held_reasons" sheet: why the quality filter keeps `photo` back from Drive, one row per
// issue in the filter's order, and "Upload anyway", which releases and uploads it. Its notices
// show in the snack bar of `context`'s window.
void showHeldSheet(QWidget* context, AppController& app, PhotoPtr photo);
