#include "app/support/fitted_name.h"

#include <QTextBoundaryFinder>

#include "platform/file_names.h"

namespace fitted_name {

qsizetype utf8Size(QStringView text) { return text.toUtf8().size(); }

QString fit(const QString& name, qsizetype appendedBytes) {
    const qsizetype room = qsizetype(platform::kMaxFileNameBytes) - appendedBytes;
    if (utf8Size(name) <= room) return name;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, name);
    qsizetype kept = 0;
    qsizetype used = 0;
    for (qsizetype next = graphemes.toNextBoundary(); next > 0; next = graphemes.toNextBoundary()) {
        used += utf8Size(QStringView(name).mid(kept, next - kept));
        if (used > room) break;
        kept = next;
    }
    return name.left(kept);
}

}  // namespace fitted_name
