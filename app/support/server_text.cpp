#include "app/support/server_text.h"

#include <QTextBoundaryFinder>

namespace server_text {

QString shown(const QString& text, qsizetype limit) {
    if (text.size() <= limit) return text;
    if (limit <= 0) return {};
    // Whether a boundary lies at `limit` depends on the units before it and the one at it
    // alone, so the finder needs no more of a long text than that.
    const QString head = text.first(limit + 1);
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, head);
    graphemes.setPosition(limit);
    if (!graphemes.isAtBoundary()) graphemes.toPreviousBoundary();
    if (graphemes.position() > 0) return head.first(graphemes.position());
    // One character longer than the limit (a letter under hundreds of marks): cut between
    // code points then, rather than show nothing.
    return head.first(head[limit - 1].isHighSurrogate() ? limit - 1 : limit);
}

QString shownUtf8(QByteArrayView bytes, qsizetype limit) {
    // One UTF-16 unit takes at most three bytes (a four-byte sequence gives two units), so
    // this start holds the first limit + 1 units whole whenever the text is longer.
    const qsizetype enough = 3 * (limit + 2);
    return shown(QString::fromUtf8(bytes.first(qMin(bytes.size(), enough))), limit);
}

}  // namespace server_text
