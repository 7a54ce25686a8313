#pragma once

#include <QByteArrayView>
#include <QString>

// Texts a server sends that the program shows (its error messages), cut so that no answer
// can fill a screen or a log line: at most `limit` UTF-16 units, ending between two
// user-perceived characters, so neither a surrogate pair nor a letter with its accents is
// split.
namespace server_text {

inline constexpr qsizetype kMaxShown = 300;

QString shown(const QString& text, qsizetype limit = kMaxShown);
// The same of UTF-8 bytes, of which only the start is decoded.
QString shownUtf8(QByteArrayView bytes, qsizetype limit = kMaxShown);

}  // namespace server_text
