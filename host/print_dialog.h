#pragma once

#include <optional>
#include <string>

#include "host/print_settings.h"

class QWidget;

namespace host {

// The print setup dialog, modal to `parent`, showing `printer` (or the default one) with
// `start`'s paper, orientation and colour when given. The choice is taken as the dialog
// gives it; nothing when the operator cancels.
std::optional<PrintSettings> RunPrintDialog(QWidget* parent, const std::string& printer,
                                            const std::optional<PrintSettings>& start);

}  // namespace host
