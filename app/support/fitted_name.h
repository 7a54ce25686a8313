#pragma once

#include <QString>

// Names made from what an operator or a guest typed must still fit the file system, which
// counts a name's UTF-8 bytes, not its characters.
namespace fitted_name {

// What a free-name search may put after a name: " (" or "-", up to seven digits, ")".
inline constexpr qsizetype kNumberRoom = 10;

// The longest beginning of `name` whose UTF-8 bytes, with `appendedBytes` more after them,
// fit one file name; it ends between graphemes, so no letter loses its accent and no emoji
// its modifier. Empty when not even the first grapheme fits.
QString fit(const QString& name, qsizetype appendedBytes = 0);

// The UTF-8 size of `text`.
qsizetype utf8Size(QStringView text);

}  // namespace fitted_name
