/*
 * Binds one photo and one history label to the library's setter, so panels pass adjustments alone.
 */
#include "app/ui/panels/editor_for.h"

#include "app/services/app_controller.h"

AdjustmentsEditor editorFor(AppController& app, PhotoPtr photo, QString label) {
    return [&library = app.library(), photo = std::move(photo), label = std::move(label)](Adjustments adjustments) {
        library.setAdjustments(*photo, std::move(adjustments), label);
    };
}
