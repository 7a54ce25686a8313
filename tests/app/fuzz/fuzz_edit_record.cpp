/*
 * Parses arbitrary bytes as an edit record, encodes the entries that were read and parses the
 * result. It traps if that second read is damaged or holds a different number of entries.
 */
#include <QtGlobal>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/services/library/edit_record.h"

// Whatever part of a record reads is written again as a record that reads whole.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The static initialiser runs once per process, so Qt's messages are silenced from the first
    // input on.
    static const bool quiet = [] {
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
        return true;
    }();
    (void)quiet;
    const edit_record::ReadResult read = edit_record::parse({reinterpret_cast<const char*>(data), size});
    std::vector<std::pair<QString, EditRecordEntry>> members;
    for (auto it = read.entries.begin(); it != read.entries.end(); ++it) members.emplace_back(it.key(), it.value());
    const edit_record::ReadResult reread = edit_record::parse(edit_record::encode(members));
    if (reread.damaged || reread.entries.size() != read.entries.size()) __builtin_trap();
    return 0;
}
