#include <QByteArrayView>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "app/mobile/photo_drive/drive_rest.h"
#include "app/mobile/photo_drive/drive_uploader.h"
#include "app/models/json_read.h"
#include "app/services/booth/studio_records.h"
#include "app/services/output/slot_frame.h"
#include "app/support/server_text.h"

namespace {

// What the studio client reads from an answer it took, call by call.
void readAsEveryCall(const StudioJson& answer) {
    const auto tolerate = [](auto read) {
        try {
            read();
        } catch (const OnlineOrderException&) {
        } catch (const std::runtime_error&) {  // JsonTypeError, and a frame's wrong kinds
        }
    };
    tolerate([&] { OnlineOrderPreview::fromJson(jsonread::objectOrEmpty(answer, "order")); });
    tolerate([&] { OnlineOrder::fromJson(jsonread::objectOrEmpty(answer, "order")).driveTarget(); });
    tolerate([&] { jsonread::integer(answer, "qrSeconds", 60); });
    tolerate([&] {
        const StudioJson* frames = jsonread::present(answer, "frames");
        if (frames && frames->is_array())
            for (const StudioJson& frame : *frames) SlotFrame::fromJson(nlohmann::json(frame));
    });
    tolerate([&] { StudioEvent::fromJson(answer).printsTarget(); });
    tolerate([&] { BoothAccount::fromJson(answer); });
    tolerate([&] { DeviceLinkCode::fromJson(answer); });
    tolerate([&] { LinkApproval::fromJson(answer); });
    tolerate([&] { readStudioTime(jsonread::present(answer, "expiresAt")); });
}

}  // namespace

// A whole answer body of any server the program talks to, read as each client reads it: the
// studio client's answer object and every record of it, Drive's body object, and the start
// of it that an error message shows. None may recurse past the nesting limit, and a text
// shown is a whole-character start of the body of at most its length.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView body(data, qsizetype(size));
    for (const int status : {200, 404}) {
        try {
            readAsEveryCall(studioAnswerObject(status, body));
        } catch (const OnlineOrderException& refused) {
            if (refused.message().size() > server_text::kMaxShown) __builtin_trap();
        }
    }

    drive::Answer answer;
    answer.status = 200;
    answer.body = body.toByteArray();
    try {
        DriveFolder::fromJson(drive::bodyObject(answer));
    } catch (const drive::HttpError&) {
    }

    const QString shown = server_text::shownUtf8(body);
    if (shown.size() > server_text::kMaxShown || !QString::fromUtf8(body).startsWith(shown)) __builtin_trap();
    if (!shown.isEmpty() && shown.back().isHighSurrogate()) __builtin_trap();
    return 0;
}
