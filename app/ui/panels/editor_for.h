#pragma once

#include <QString>
#include <functional>

#include "app/models/adjustments.h"
#include "app/models/photo.h"

class AppController;

// How a panel writes an edit: the new adjustments of its photo, stored as one history step
// named by the panel.
using AdjustmentsEditor = std::function<void(Adjustments)>;

// Every edit through the answer goes to `photo` under `label` (untranslated: history labels
// are stored), so that a drag through one editor merges into one undo step.
AdjustmentsEditor editorFor(AppController& app, PhotoPtr photo, QString label);
