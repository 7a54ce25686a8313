#pragma once

#include <QString>
#include <QVariant>
#include <utility>
#include <vector>

namespace l10n {

// Named values for "{name}" placeholders, filled in this order.
using Params = std::vector<std::pair<QString, QVariant>>;

// Whether the interface speaks Vietnamese (the default until told otherwise). The language
// service resolves the user's choice and tells it here on load and on every change.
void setVietnamese(bool vietnamese);
bool isVietnamese();

// The text in the current interface language: the Vietnamese table's entry for the exact
// English `text` when the language is Vietnamese, else `text`; then every "{name}" is
// replaced by the text form of its value. Always call it qualified: inside a QObject an
// unqualified tr is QObject::tr, which answers English.
QString tr(const QString& text, const Params& params = {});

// The Vietnamese table's entry for `text`, else `text`, whatever the interface language.
QString inVietnamese(const QString& text);

// Whether `text` is one of the program's own texts in either language: an English text of
// the table or its Vietnamese entry, placeholders unfilled. Texts from outside (names, file
// names) answer no.
bool isOwnText(const QString& text);

}  // namespace l10n
